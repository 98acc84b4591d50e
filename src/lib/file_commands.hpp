#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "lib/host_state.hpp"

namespace quillmet {

// Imports are read on the main thread; anything larger is refused rather
// than freezing both windows while it is read into memory.
inline constexpr std::uint64_t import_size_limit = 64ull * 1024 * 1024;

// The whole text of a file the user chose for an import in this window's
// open dialog. Only `main` may call it; the text must be UTF-8 (a byte-order
// mark is kept).
Result<std::string> read_import_file(HostState& state, std::string_view window_label,
                                     std::string_view file_path);

// Writes an export to a file the user chose in this window's save dialog,
// exactly as given, replacing the file only once the new content is complete.
Result<void> write_export_file(HostState& state, std::string_view window_label,
                               std::string_view file_path, std::string_view content);

}  // namespace quillmet
