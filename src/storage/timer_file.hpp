#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "files/atomic_write.hpp"
#include "storage/data_file.hpp"

namespace quillmet::storage {

// A running timer saves its state every few seconds. Rewriting the whole
// document for that would cost the size of the history at every heartbeat,
// so the state goes to a small file beside the document instead, together
// with the digest of the data file it belongs to. A load folds it into the
// document only while that data file is still in place, unchanged; every
// write of the data file carries the timer in the document and removes this
// file. The data file alone is therefore always a complete document, at most
// one timer state behind.
inline constexpr std::string_view timer_file_name = "quillmet.timer.json";

// The largest timer file that is read or written; a timer state larger than
// this (a very long note, say) is saved in the document instead.
inline constexpr std::size_t max_timer_file_size = std::size_t{1} << 20;

// The file's bytes for an active timer given as compact text.
std::string timer_file_text(std::string_view active_timer, const DocumentDigest& data_file);

// Writes the timer file's bytes (as `timer_file_text` makes them) through
// the atomic replace.
Result<files::WriteOutcome> write_timer_file(FileOperations& files,
                                             const std::filesystem::path& folder,
                                             std::string_view file_text);

// The active timer of the timer file, as compact text in the writer's own
// form, when the file is there, reads as one and names `data_file`. Anything
// else (no file, a torn, foreign, huge or hostile one, one written beside
// another data file) is no timer: empty, never an error.
std::optional<std::string> read_timer_file(FileOperations& files,
                                           const std::filesystem::path& folder,
                                           const DocumentDigest& data_file);

// Removes the timer file once the document holds what it held. A file that
// cannot be removed is harmless: it names a data file that is gone.
void remove_timer_file(FileOperations& files, const std::filesystem::path& folder);

}  // namespace quillmet::storage
