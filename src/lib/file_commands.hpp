#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "lib/host_state.hpp"

namespace quillmet {

// The page holds a text in one string of at most 2^31 - 1 UTF-16 code units,
// the web engine's limit. Every export is built as such a string, so no file
// the program writes is longer, and an import reaches the page as one such
// string too (the JSON text of the reply). That is the import's limit: any
// export of any document reads back, whatever the data file's own cap (an
// export may be several times the data file: the CSV repeats a project's name
// on every session's line), and a longer text could not be read by the page
// anyway. The reply's envelope around the text is given its room.
inline constexpr std::uint64_t page_string_units = (std::uint64_t{1} << 31) - 1;
inline constexpr std::uint64_t import_text_units = page_string_units - 64;

// A code unit takes at most three bytes of UTF-8 (a character of four bytes is
// two units), so a file of more bytes than this is refused before it is read.
inline constexpr std::uint64_t import_size_limit = 3 * page_string_units;

// The UTF-16 code units of valid UTF-8 text written as a JSON string, its
// quotes and the escapes of quotes, backslashes and control characters
// included: its length as the page receives it.
std::uint64_t json_string_units(std::string_view utf8);

// Whether this window may import from this path: only `main`, and only a
// path its open dialog chose. Main thread (the record of chosen paths).
Result<void> import_path_allowed(HostState& state, std::string_view window_label,
                                 std::string_view file_path);
// The whole text of an import file already allowed: UTF-8 (a byte-order mark
// is kept) that fits in a page's string (`max_units`, a seam for tests).
// File work: the program runs it on its disk thread.
Result<std::string> read_chosen_import_file(std::string_view file_path,
                                            std::uint64_t max_units = import_text_units);

// Whether this window may export to this path: only `main`, and only a path
// its save dialog chose. Main thread.
Result<void> export_path_allowed(HostState& state, std::string_view window_label,
                                 std::string_view file_path);
// Writes an export to a path already allowed, exactly as given, replacing
// the file only once the new content is complete. File work.
Result<void> write_chosen_export_file(std::string_view file_path, std::string_view content);

// The two steps of an import here and now.
// The whole text of a file the user chose for an import in this window's
// open dialog. Only `main` may call it; the text must be UTF-8 (a byte-order
// mark is kept) and fit in a page's string (`max_units`, a seam for tests).
Result<std::string> read_import_file(HostState& state, std::string_view window_label,
                                     std::string_view file_path,
                                     std::uint64_t max_units = import_text_units);

// The two steps of an export here and now.
// Writes an export to a file the user chose in this window's save dialog,
// exactly as given, replacing the file only once the new content is complete.
Result<void> write_export_file(HostState& state, std::string_view window_label,
                               std::string_view file_path, std::string_view content);

}  // namespace quillmet
