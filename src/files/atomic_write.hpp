#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "files/file_operations.hpp"

namespace quillmet::files {

inline constexpr std::string_view no_parent_folder_text = "La ruta no tiene carpeta padre";

// The names this program gives the files it makes on the way to another:
// ".quillmet-<unique stem>" and a suffix that says what the file is for.
// They are made here and read back by `read_temporary_name`, so whoever
// cleans up after a write cut short knows exactly which files are its own.
enum class TemporaryKind {
    // ".tmp": new bytes being filled before a rename gives them their name.
    filling,
    // ".link": a second name of a file, about to be renamed over another.
    link,
    // ".<target>.previous": the old file moved aside by the atomic replace's
    // second attempt; it names the file it was, so a start after a kill
    // between the two renames can put it back.
    side,
    // ".quillmet-write-test-<stem>": the data folder's write test.
    probe,
};

// A fresh name of that kind; `target` is the name of the file a side file
// was (only for `side`).
std::string temporary_name(TemporaryKind kind, std::string_view target = {});

struct TemporaryName {
    TemporaryKind kind;
    // The side file's target; empty for the other kinds and for a side file
    // of older versions, which did not name it.
    std::string target;
};
// What a name made by `temporary_name` is; empty for every other name.
std::optional<TemporaryName> read_temporary_name(std::string_view name);

// Puts `bytes` in place of `target` so that, whatever happens and whenever the
// power goes, the target holds either its old or its new content, never a
// torn one: the bytes go to a new temporary file beside the target, which is
// flushed to disk, then renamed over the target, and the folder is flushed.
// When that rename fails, the old file is moved to a side file and the rename
// is tried once more; the side file is removed on success and moved back when
// the target has gone. A new target gets mode 0600, a replaced one keeps its
// mode where the file system keeps modes. A target that is a symbolic link
// stays one: the file it leads to is replaced, in that file's own folder.
// The temporary file of a failed write is removed, and a failed write leaves
// the target as it was. Once the new bytes have the target's name the write
// has happened, whatever follows: a folder flush that fails then (the new
// content may not outlive a power cut) is told in the outcome, not as a
// failure. Errors read "<message> (os error N)".
struct WriteOutcome {
    // Why the new content's durability could not be confirmed ("<message>
    // (os error N)" of the folder flush); empty when it was.
    std::string unconfirmed;
};
Result<WriteOutcome> atomic_write(FileOperations& files, const std::filesystem::path& target,
                                  std::string_view bytes);
// The same for bytes kept in pieces, written one after the other.
Result<WriteOutcome> atomic_write(FileOperations& files, const std::filesystem::path& target,
                                  std::span<const std::string_view> pieces);

// Writes `bytes` as the new file `target`, all of it or nothing, and never
// in place of a file of that name: a temporary file beside it is filled and
// flushed, then given the name by a hard link, which never replaces a file.
// Where the file system has no hard links, a rename follows a check that the
// name is free (a program's single instance is the only writer then). A name
// already taken fails with EEXIST; the temporary file is removed in every
// case. The folder is flushed as by the atomic replace.
SystemResult<void> write_new_file(FileOperations& files, const std::filesystem::path& target,
                                  std::string_view bytes);

// Makes `target` a second name of the file at `existing`, in place of what
// `target` held, in one step: a hard link under a new temporary name, then
// renamed over the target. No byte is copied, and the target holds either its
// old content or the existing file, never a torn one. Fails with the system's
// errno (EPERM where the file system has no hard links, such as FAT), leaving
// the target and the existing file as they were.
SystemResult<void> replace_with_link(FileOperations& files, const std::filesystem::path& existing,
                                     const std::filesystem::path& target);

// Creates a file that did not exist under a fresh temporary name of `kind`
// in `folder`, trying a new stem when the name is taken. Returns the
// descriptor and path.
struct CreatedFile {
    int descriptor = -1;
    std::filesystem::path path;
};
SystemResult<CreatedFile> create_unique_file(FileOperations& files,
                                             const std::filesystem::path& folder,
                                             TemporaryKind kind, mode_t mode);

// The file a path leads to once every symbolic link on its last part is
// followed (the path itself when it is no link, or a link to nothing yet:
// the file that writing it would make). ELOOP past 40 links.
SystemResult<std::filesystem::path> final_target(FileOperations& files,
                                                 const std::filesystem::path& path);

// The answers of a folder flush that mean the file system keeps no folder
// state to flush (FAT through some drivers, network and FUSE file systems,
// special mounts): the rename is as durable there as it will get.
bool folder_flush_not_supported(int error);

// The answers of a mode change that mean the file system keeps no modes
// (FAT, some FUSE and network file systems): the new file simply has the
// mode the file system gives every file.
bool modes_not_kept(int error);

}  // namespace quillmet::files
