#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "files/file_operations.hpp"

namespace quillmet::files {

inline constexpr std::string_view no_parent_folder_text = "La ruta no tiene carpeta padre";

// Puts `bytes` in place of `target` so that, whatever happens and whenever the
// power goes, the target holds either its old or its new content, never a
// torn one: the bytes go to a new temporary file beside the target, which is
// flushed to disk, then renamed over the target, and the folder is flushed.
// When that rename fails, the old file is moved to a side file and the rename
// is tried once more; the side file is removed on success and moved back when
// the target has gone. A new target gets mode 0600, a replaced one keeps its
// mode. The temporary file of a failed write is removed. Errors read
// "<message> (os error N)".
Result<void> atomic_write(FileOperations& files, const std::filesystem::path& target,
                          std::string_view bytes);

// Writes `bytes` as the new file `target`, all of it or nothing, and never
// in place of a file of that name: a temporary file beside it is filled and
// flushed, then given the name by a hard link, which never replaces a file.
// Where the file system has no hard links, a rename follows a check that the
// name is free (a program's single instance is the only writer then). A name
// already taken fails with EEXIST; the temporary file is removed in every
// case.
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

// Creates a file that did not exist, under `folder`/`prefix``stem``suffix`,
// trying a new stem when the name is taken. Returns the descriptor and path.
struct CreatedFile {
    int descriptor = -1;
    std::filesystem::path path;
};
SystemResult<CreatedFile> create_unique_file(FileOperations& files,
                                             const std::filesystem::path& folder,
                                             std::string_view prefix, std::string_view suffix,
                                             mode_t mode);

}  // namespace quillmet::files
