#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

// Which file a path named when it was written or read. A program can
// rewrite a file in place with the same size and then put its modification
// time back (a copy that keeps times, rsync --inplace -t, a sync tool; FAT
// keeps times to two seconds only), so inode, size and modification time
// together do not prove the content unchanged. The change time does: no
// program can set it, and every write, rename or link of the file moves it.
// A file that still has all of these is the file with that content.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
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
// The digest of the bytes the pieces hold one after the other.
DocumentDigest digest_of(std::span<const std::string_view> pieces);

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

// Moves `folder`/`name` to `prefix`<stem>".json" beside it, a name nothing
// holds, so that nothing written afterwards destroys it.
SystemResult<void> set_aside(FileOperations& files, const std::filesystem::path& folder,
                             std::string_view name, std::string_view prefix);

// Moves a data file that exists but does not read valid (hand-edited, of a
// newer version, unreadable) to "quillmet.corrupt-<stem>.json" beside it, so
// that nothing written afterwards destroys it.
Result<void> preserve_refused_data_file(FileOperations& files, const std::filesystem::path& folder);

// Settles what writes that were cut short (the program killed or the power
// gone in the middle) leave in the folder. A side file of the atomic replace
// whose target is gone holds the target's last content (the kill came
// between its two renames), so it is put back under that name first; one
// whose target, a file of the document, is in place holds only what that
// target replaced, and goes. Then the temporary files and extra names of
// earlier data files, which may each hold a whole history, are removed.
// Only the names this program makes are touched; any other side file stays,
// since it may be the only copy of something. A data file that is a symbolic
// link is written in its target's folder, which is settled the same way,
// the target being the one file of the document there.
void remove_leftover_files(FileOperations& files, const std::filesystem::path& folder);

// Writes `bytes` as the data file of `folder`. A data file that is there but
// fails `check_data_file_kind` ends the write with that refusal, untouched.
// Otherwise the current data file becomes the backup when it is valid: known
// to be so without a read when its identity is still that of `known` (the
// file this program wrote or read valid last); else it is read, and counts
// as valid when its bytes are those of `known` or read as a document. It
// becomes the backup by taking the backup's name as a second name, so no byte
// is copied; its bytes are copied instead where that cannot be done (no hard
// links on the file system, a symbolic link as the data file, something in
// the backup's place that a rename cannot replace, a file that changed
// between its read and the link). A data file that does not read valid is
// moved aside instead and the backup keeps what it held. A data file that is
// a symbolic link stays one; the file it leads to is replaced. Once the new
// bytes have the data file's name the write has happened: nothing after it
// fails it (see `atomic_write`).
struct WrittenDataFile {
    // The new data file's identity; empty when its status cannot be read back.
    std::optional<FileIdentity> identity;
    // Why the durability of the new data file or of the backup could not be
    // confirmed; empty when it was.
    std::string unconfirmed;
};
Result<WrittenDataFile> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                                         std::string_view bytes,
                                         const std::optional<KnownDataFile>& known);
// The same for bytes kept in pieces, written one after the other.
Result<WrittenDataFile> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                                         std::span<const std::string_view> pieces,
                                         const std::optional<KnownDataFile>& known);

}  // namespace quillmet::storage
