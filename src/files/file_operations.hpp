#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmet::files {

// Failures of the system calls below are errno values; the callers decide
// which of them the page sees and how.
template <typename T>
using SystemResult = std::expected<T, int>;

struct FileStatus {
    mode_t mode = 0;         // type and permission bits, as stat reports them
    std::uint64_t size = 0;  // in bytes
    // Which file it is and when its content and its entry last changed.
    // The modification time can be set back by any program (a copy that
    // keeps times, a sync tool); the change time cannot, since the system
    // sets it to now at every write, rename, link or change of times.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;  // since the epoch
    std::int64_t changed_ns = 0;   // since the epoch
};

// The spare capacity `FileOperations::read_file` leaves after a file's bytes.
inline constexpr std::size_t read_file_spare = 64;

// Creates the folder and every missing parent with mode 0700 (then
// narrowed by the umask), as the XDG folders' rules ask of a folder a
// program makes for its data: the user's document is nobody else's to read.
// Folders that exist keep their mode; one that is not a folder is ENOTDIR.
SystemResult<void> create_private_folders(const std::filesystem::path& folder);

// The file system as the atomic replace and the storage use it. Every step of a write goes
// through here, so tests can make any one of them fail (or stop the process
// at that point) without touching the real permissions of a folder.
class FileOperations {
  public:
    virtual ~FileOperations() = default;

    // The whole content of a regular file of at most `max_size` bytes. A
    // folder is refused with EISDIR, any other file that is not regular
    // (a device, a pipe) with EINVAL, a larger file with EFBIG; none of them
    // is read at all. The string keeps `read_file_spare` bytes of spare
    // capacity past the content, so that a parser reading in blocks can read
    // it where it is.
    virtual SystemResult<std::string> read_file(const std::filesystem::path& path,
                                                std::size_t max_size);
    // Metadata of the file a path names, following symbolic links.
    virtual SystemResult<FileStatus> status(const std::filesystem::path& path);
    // What a symbolic link holds (not followed further).
    virtual SystemResult<std::filesystem::path> read_link(const std::filesystem::path& path);
    // Creates the folder and every missing parent, each private to the user
    // (`create_private_folders`); an existing folder is fine.
    virtual SystemResult<void> create_directories(const std::filesystem::path& folder);
    // Creates a new file that did not exist, never through a symbolic link;
    // returns its open descriptor.
    virtual SystemResult<int> create_exclusive(const std::filesystem::path& path, mode_t mode);
    // Writes the pieces one after the other, all of each: a text kept in
    // parts (a document's records) goes out without being joined first.
    virtual SystemResult<void> write_all(int descriptor, std::span<const std::string_view> pieces);
    virtual SystemResult<void> set_mode(int descriptor, mode_t mode);
    virtual SystemResult<void> sync(int descriptor);
    virtual SystemResult<void> close(int descriptor);
    // Replaces an existing file of the target's name.
    virtual SystemResult<void> rename(const std::filesystem::path& from,
                                      const std::filesystem::path& to);
    // Whether the path itself is a symbolic link (not followed).
    virtual SystemResult<bool> is_symbolic_link(const std::filesystem::path& path);
    // The names in a folder, without "." and "..".
    virtual SystemResult<std::vector<std::string>> folder_names(
        const std::filesystem::path& folder);
    // Gives the file at `existing` the new name `link` as well (a hard link);
    // `link` must not exist. File systems without hard links (FAT) refuse
    // with EPERM.
    virtual SystemResult<void> link(const std::filesystem::path& existing,
                                    const std::filesystem::path& link);
    // Removes a file (never a folder).
    virtual SystemResult<void> remove_file(const std::filesystem::path& path);
    // Makes the folder's entries (a rename into it) durable.
    virtual SystemResult<void> sync_directory(const std::filesystem::path& folder);
};

// The real file system.
FileOperations& system_file_operations();

// Whether anything stands at the path (its status can be read, links
// followed). The one meaning of "exists" for every layer above.
bool exists(FileOperations& files, const std::filesystem::path& path);

}  // namespace quillmet::files
