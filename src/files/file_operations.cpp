/*
 * Implements FileOperations with direct POSIX calls. Each method makes its call and turns a
 * failure into errno as the SystemResult error, leaving to callers which errors count.
 * OwnedDescriptor closes the descriptors that read_file and sync_directory open for themselves. A
 * descriptor from create_exclusive belongs to the caller, who passes it on to write_all, set_mode,
 * sync and close. system_file_operations hands out one shared instance, and exists goes through
 * the virtual status, so an object that overrides status also decides what exists.
 */
#include "files/file_operations.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillmet::files {
namespace {

// Reads errno when it is called, so it must come straight after the failing call, before anything
// that could overwrite errno.
std::unexpected<int> last_error() { return std::unexpected(errno); }

std::int64_t nanoseconds(const timespec& time) {
    // For example, tv_sec 2 and tv_nsec 500 give 2'000'000'500.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Closes a descriptor that this file opened itself when the scope ends.
class OwnedDescriptor {
  public:
    // A negative value, as from a failed open, is held and skipped by the destructor; copies are
    // deleted so no descriptor is closed twice.
    explicit OwnedDescriptor(int descriptor) : m_descriptor(descriptor) {}
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    int get() const { return m_descriptor; }

  private:
    int m_descriptor;
};

}  // namespace

SystemResult<std::string> FileOperations::read_file(const std::filesystem::path& path,
                                                    std::size_t max_size) {
    // Non-blocking and never the controlling terminal: whatever stands at the
    // path, opening it cannot stall the main thread. Only a regular file is
    // then read.
    OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        return last_error();
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return last_error();
    }
    // Tested before the regular-file check so that a folder gets EISDIR rather than EINVAL.
    if (S_ISDIR(info.st_mode)) {
        return std::unexpected(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(EINVAL);
    }
    // The size from fstat is checked before any byte is read, so a file already too large is
    // refused unread.
    if (static_cast<std::uint64_t>(info.st_size) > max_size) {
        return std::unexpected(EFBIG);
    }
    std::string content;
    // For a 1000-byte file this reserves 1064 bytes, so the spare capacity is in place without a
    // later reallocation.
    content.reserve(static_cast<std::size_t>(info.st_size) + read_file_spare);
    char buffer[1 << 16];
    while (true) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            // A read cut short by a signal is simply retried.
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        // A count of 0 is end of file; the content is whatever was appended until then.
        if (count == 0) {
            break;
        }
        // A file that grows while it is read still stops at the limit.
        if (content.size() + static_cast<std::size_t>(count) > max_size) {
            return std::unexpected(EFBIG);
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return content;
}

SystemResult<FileStatus> FileOperations::status(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links; a missing file gives ENOENT here.
    if (::stat(path.c_str(), &info) != 0) {
        return last_error();
    }
    return FileStatus{
        .mode = info.st_mode,
        .size = static_cast<std::uint64_t>(info.st_size),
        .device = static_cast<std::uint64_t>(info.st_dev),
        .inode = static_cast<std::uint64_t>(info.st_ino),
        .modified_ns = nanoseconds(info.st_mtim),
        .changed_ns = nanoseconds(info.st_ctim),
    };
}

SystemResult<std::filesystem::path> FileOperations::read_link(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload throws nothing, and its value is passed on as the errno.
    std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) {
        return std::unexpected(error.value());
    }
    return target;
}

SystemResult<void> create_private_folders(const std::filesystem::path& folder) {
    // Parent first, each made with its mode at once: a folder made open and
    // narrowed afterwards would be readable by others in between.
    std::filesystem::path made;
    // For "/a/b" the parts are "/", "a" and "b", so made becomes "/", "/a" and "/a/b" and only the
    // last two are made; an empty part from a trailing slash is skipped.
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (part.empty() || part == "/" || part == "." || part == "..") continue;
        // EEXIST is accepted so existing folders keep their mode; a file standing where a parent
        // should be makes the next mkdir fail with ENOTDIR.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return last_error();
        }
    }
    struct stat info {};
    // The final stat follows links, so a link to a folder passes and anything else that was
    // already there is refused.
    if (::stat(folder.c_str(), &info) != 0) {
        return last_error();
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::unexpected(ENOTDIR);
    }
    return {};
}

SystemResult<void> FileOperations::create_directories(const std::filesystem::path& folder) {
    return create_private_folders(folder);
}

SystemResult<int> FileOperations::create_exclusive(const std::filesystem::path& path, mode_t mode) {
    // O_CREAT with O_EXCL fails with EEXIST when anything stands at the path, a symbolic link
    // included; create_unique_file then tries a new name. The mode is narrowed by the umask.
    int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor < 0) {
        return last_error();
    }
    return descriptor;
}

namespace {

SystemResult<void> write_bytes(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop moves past what was written and sends
        // the rest.
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

SystemResult<void> FileOperations::write_all(int descriptor,
                                             std::span<const std::string_view> pieces) {
    // Small pieces are gathered into blocks of a mebibyte that stay in the
    // processor's cache: handed to the system one by one, or as a vector of
    // them, a history's records of a few hundred bytes each cost the kernel
    // two to four times the copy of the same bytes in one block.
    constexpr std::size_t block_size = std::size_t{1} << 20;
    // A single piece is written where it is, with no copy into a block.
    if (pieces.size() == 1) {
        return write_bytes(descriptor, pieces.front());
    }
    std::string block;
    block.reserve(block_size);
    for (const std::string_view piece : pieces) {
        // The block goes out when the next piece would overflow it: with 900 KiB gathered, a 200
        // KiB piece sends those 900 KiB first and then starts the new block.
        if (block.size() + piece.size() > block_size && !block.empty()) {
            if (SystemResult<void> written = write_bytes(descriptor, block); !written) {
                return written;
            }
            block.clear();
        }
        // A piece of a mebibyte or more goes out by itself, after the gathered block, so the order
        // of bytes is kept.
        if (piece.size() >= block_size) {
            if (SystemResult<void> written = write_bytes(descriptor, piece); !written) {
                return written;
            }
            continue;
        }
        block += piece;
    }
    // The last, partial block; with no pieces at all it is empty and nothing is written.
    return write_bytes(descriptor, block);
}

SystemResult<void> FileOperations::set_mode(int descriptor, mode_t mode) {
    // Failures such as EPERM or ENOSYS reach modes_not_kept in the caller, which may ignore them.
    if (::fchmod(descriptor, mode) != 0) {
        return last_error();
    }
    return {};
}

SystemResult<void> FileOperations::sync(int descriptor) {
    if (::fsync(descriptor) != 0) {
        return last_error();
    }
    return {};
}

SystemResult<void> FileOperations::close(int descriptor) {
    // The descriptor is gone whatever close answers, so it is never retried.
    if (::close(descriptor) != 0 && errno != EINTR) {
        return last_error();
    }
    return {};
}

SystemResult<void> FileOperations::rename(const std::filesystem::path& from,
                                          const std::filesystem::path& to) {
    // When `to` exists, rename replaces it in one step; across file systems it fails with EXDEV.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return last_error();
    }
    return {};
}

SystemResult<bool> FileOperations::is_symbolic_link(const std::filesystem::path& path) {
    struct stat info {};
    // lstat does not follow the link; a missing path gives ENOENT, which final_target reads as a
    // file yet to be made.
    if (::lstat(path.c_str(), &info) != 0) {
        return last_error();
    }
    return S_ISLNK(info.st_mode);
}

SystemResult<std::vector<std::string>> FileOperations::folder_names(
    const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::string> names;
    // The non-throwing increment stops the loop at the first error, and that error fails the whole
    // listing rather than returning a partial list.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    if (error) {
        return std::unexpected(error.value());
    }
    return names;
}

SystemResult<void> FileOperations::link(const std::filesystem::path& existing,
                                        const std::filesystem::path& link) {
    // Fails with EEXIST when `link` is taken, which write_new_file and replace_with_link test for.
    if (::link(existing.c_str(), link.c_str()) != 0) {
        return last_error();
    }
    return {};
}

SystemResult<void> FileOperations::remove_file(const std::filesystem::path& path) {
    // unlink refuses a folder, so only a file's name is removed.
    if (::unlink(path.c_str()) != 0) {
        return last_error();
    }
    return {};
}

SystemResult<void> FileOperations::sync_directory(const std::filesystem::path& folder) {
    // O_DIRECTORY makes anything but a folder fail with ENOTDIR; OwnedDescriptor closes the
    // descriptor on every return.
    OwnedDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        return last_error();
    }
    // Errors such as EINVAL are passed on as they are; folder_flush_not_supported in the caller
    // decides which of them to ignore.
    if (::fsync(directory.get()) != 0) {
        return last_error();
    }
    return {};
}

FileOperations& system_file_operations() {
    // A function-local static, built once on first call (thread-safe by the language's rules) and
    // shared by every caller.
    static FileOperations operations;
    return operations;
}

bool exists(FileOperations& files, const std::filesystem::path& path) {
    // Any failure of status, not only ENOENT (EACCES, a link to nothing), reads as absent.
    return files.status(path).has_value();
}

}  // namespace quillmet::files
