#include "lib/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/system_error_text.hpp"

namespace quillmet {

namespace {

FileError file_error(int code) { return FileError{code, system_error_text(code)}; }

// Closes the descriptor when the scope ends.
class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close_now(); }
    int get() const { return m_descriptor; }
    bool valid() const { return m_descriptor >= 0; }
    // Closing can report a late write error, so callers that care ask for it.
    int close_now() {
        int result = 0;
        if (m_descriptor >= 0) {
            result = ::close(m_descriptor);
            m_descriptor = -1;
        }
        return result;
    }

  private:
    int m_descriptor;
};

int write_all(int descriptor, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

enum class Durability { flushed, rename_only };

// Writes, flushes (when asked) and closes; 0 or the errno of the first failure.
int write_and_flush(FileDescriptor& file, std::string_view content,
                    Durability durability = Durability::flushed) {
    if (int error = write_all(file.get(), content); error != 0) {
        return error;
    }
    if (durability == Durability::flushed && ::fsync(file.get()) != 0) {
        return errno;
    }
    if (file.close_now() != 0) {
        return errno;
    }
    return 0;
}

void flush_folder(const std::filesystem::path& folder) {
    int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

std::filesystem::path with_suffix_for_json(const std::filesystem::path& target,
                                           std::string_view json_replacement) {
    std::string name = target.filename().string();
    constexpr std::string_view extension = ".json";
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
        name.resize(name.size() - extension.size());
        name += json_replacement;
    } else {
        name += json_replacement.substr(std::string_view(".json").size());
    }
    return target.parent_path() / name;
}

bool exists_no_follow(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::expected<std::string, FileError> read_whole_file(const std::filesystem::path& path,
                                                      std::uint64_t size_limit) {
    // Non-blocking, so a pipe chosen by mistake fails instead of hanging the
    // main thread; regular files read the same either way.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        return std::unexpected(file_error(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return std::unexpected(file_error(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return std::unexpected(file_error(EISDIR));
    }
    if (static_cast<std::uint64_t>(info.st_size) > size_limit) {
        return std::unexpected(file_error(EFBIG));
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(file_error(errno));
        }
        if (count == 0) break;
        content.append(buffer, static_cast<std::size_t>(count));
        // A file that grows while it is read must not slip past the limit.
        if (content.size() > size_limit) {
            return std::unexpected(file_error(EFBIG));
        }
    }
    return content;
}

Result<void> replace_file_with_side_copy(const std::filesystem::path& target,
                                         std::string_view content) {
    std::filesystem::path temporary = with_suffix_for_json(target, ".json.tmp");
    std::filesystem::path side = with_suffix_for_json(target, ".json.previous.tmp");

    // The name is fixed, so a link planted there must not redirect the write.
    ::unlink(temporary.c_str());
    FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        return fail(system_error_text(errno));
    }
    // This file is rewritten at every configure event while a window is
    // dragged; flushing each time to disk made a write cost over a
    // millisecond on the main thread. The rename still never shows a torn
    // file, and losing the last bounds to a power cut costs only a position.
    if (int error = write_and_flush(file, content, Durability::rename_only); error != 0) {
        ::unlink(temporary.c_str());
        return fail(system_error_text(error));
    }

    if (::rename(temporary.c_str(), target.c_str()) == 0) {
        return {};
    }
    int first_error = errno;
    if (!exists_no_follow(target)) {
        return fail(system_error_text(first_error));
    }
    if (exists_no_follow(side) && ::unlink(side.c_str()) != 0) {
        return fail(system_error_text(errno));
    }
    if (::rename(target.c_str(), side.c_str()) != 0) {
        return fail(system_error_text(errno));
    }
    if (::rename(temporary.c_str(), target.c_str()) == 0) {
        ::unlink(side.c_str());
        return {};
    }
    int second_error = errno;
    if (!exists_no_follow(target) && exists_no_follow(side)) {
        ::rename(side.c_str(), target.c_str());
    }
    return fail(system_error_text(second_error));
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view content) {
    std::filesystem::path folder = target.parent_path();
    mode_t mode = 0666;
    bool keep_mode = false;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return fail(system_error_text(EISDIR));
        }
        mode = info.st_mode & 07777;
        keep_mode = true;
    }

    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    // A file name may use all 255 bytes the folder allows; the temporary
    // name takes only the start of it, so it fits beside its suffixes.
    constexpr std::size_t name_part_limit = 128;
    const std::string name_part = target.filename().string().substr(0, name_part_limit);
    std::filesystem::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary = folder / ("." + name_part + "." + std::to_string(::getpid()) + "-" +
                              std::to_string(stamp) + "-" + std::to_string(attempt) + ".tmp");
        descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST) {
            return fail(system_error_text(errno));
        }
    }
    if (descriptor < 0) {
        return fail(system_error_text(EEXIST));
    }
    FileDescriptor file(descriptor);
    // The creation mode passed the umask; an existing file keeps its own.
    if (keep_mode) {
        ::fchmod(file.get(), mode);
    }
    if (int error = write_and_flush(file, content); error != 0) {
        ::unlink(temporary.c_str());
        return fail(system_error_text(error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return fail(system_error_text(error));
    }
    flush_folder(folder);
    return {};
}

}  // namespace quillmet
