#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "files/file_operations.hpp"

namespace quillmet::storage {

using files::FileOperations;
using files::FileStatus;
using files::SystemResult;

inline constexpr std::string_view data_file_name = "quillmet.json";
inline constexpr std::string_view backup_file_name = "quillmet.bak.json";

// The largest data file (or backup) that is read: far above any real history,
// low enough that a stray huge file cannot exhaust the host at start.
inline constexpr std::size_t max_data_file_size = std::size_t{256} << 20;

// Which file a path named when it was written or read: a file that still has
// all of these is that file with that content, for nothing that rewrites or
// replaces a file keeps its inode, size and modification time together.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity identity_of(const FileStatus& status);

// What names a data file's content wherever it lies: its size and a digest
// of its bytes. Unlike the identity above it survives a file system that
// numbers its files afresh (FAT does at every mount) and a copy of the
// folder.
struct DocumentDigest {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    bool operator==(const DocumentDigest&) const = default;
};
DocumentDigest digest_of(std::string_view bytes);

// The data file as this program last wrote or read it valid.
struct KnownDataFile {
    FileIdentity identity;
    DocumentDigest digest;
};

// Whether the file at the path may be read as a data file: a regular file
// (a link to one counts) of at most `max_data_file_size` bytes, or a folder,
// whose read simply fails. Anything else is refused with a text that names
// the file, and is to be left where it is: a device or a pipe is never
// opened, a huge file never read.
Result<void> check_data_file_kind(FileOperations& files, const std::filesystem::path& path);

// The bytes of a data file that passes the check above, and which file they
// came from (empty when the file changed while it was read).
struct DataBytes {
    std::string bytes;
    std::optional<FileIdentity> identity;
};
Result<DataBytes> read_data_bytes(FileOperations& files, const std::filesystem::path& path);

// Moves a data file that exists but does not read valid (hand-edited, of a
// newer version, unreadable) to "quillmet.corrupt-<stem>.json" beside it, so
// that nothing written afterwards destroys it.
Result<void> preserve_refused_data_file(FileOperations& files, const std::filesystem::path& folder);

// Removes what writes that were cut short (the program killed or the power
// gone in the middle) leave in the folder: temporary files and extra names
// of earlier data files, which may each hold a whole history. Only the names
// this program makes are touched; a side file of the atomic replace stays,
// since it may be the only copy of a document.
void remove_leftover_files(FileOperations& files, const std::filesystem::path& folder);

// Writes `bytes` as the data file of `folder`. A data file that is there but
// fails `check_data_file_kind` ends the write with that refusal, untouched.
// Otherwise the current data file becomes the backup when it is valid: known
// to be so without a read when its status still matches `known_valid` (the
// file this program wrote or read valid last), else read and checked. It
// becomes the backup by taking the backup's name as a second name, so no byte
// is copied; its bytes are copied instead where that cannot be done (no hard
// links on the file system, a symbolic link as the data file, something in
// the backup's place that a rename cannot replace). A data file that does not read valid is moved
// aside instead and the backup keeps what it held. Answers the new data file's identity (empty when
// its status cannot be read back).
Result<std::optional<FileIdentity>> write_data_bytes(FileOperations& files,
                                                     const std::filesystem::path& folder,
                                                     std::string_view bytes,
                                                     std::optional<FileIdentity> known_valid);

}  // namespace quillmet::storage
