#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillmet {

// A failed file operation: the errno value, and the text the page sees.
struct FileError {
    int code = 0;
    std::string message;
};

// Reads the whole file. With a limit, a larger file is refused (EFBIG) before
// anything is read into memory.
std::expected<std::string, FileError> read_whole_file(const std::filesystem::path& path,
                                                      std::uint64_t size_limit = UINT64_MAX);

// Writes `content` to `<target>.tmp` (the ".json" extension becomes
// ".json.tmp"), flushes it and renames it over the target. When the rename
// fails while the target exists, the old file is moved to the side file
// (".json.previous.tmp") and the rename tried again; the side file is removed
// on success and moved back when the target went missing. The new file is
// made 0600: it sits beside the user's document and is as private.
Result<void> replace_file_with_side_copy(const std::filesystem::path& target,
                                         std::string_view content);

// Writes `content` as the whole of `target` through a new temporary file in
// the same folder, renamed over the target once it is complete and flushed,
// so a failed write never leaves a truncated file in place of a good one. The
// target keeps the permissions it had; the temporary file of a failed write is
// removed. The folder is not created.
Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace quillmet
