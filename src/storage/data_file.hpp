#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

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

// Whether the file at the path may be read as a data file: a regular file
// (a link to one counts) of at most `max_data_file_size` bytes, or a folder,
// whose read simply fails. Anything else is refused with a text that names
// the file, and is to be left where it is: a device or a pipe is never
// opened, a huge file never read.
Result<void> check_data_file_kind(FileOperations& files, const std::filesystem::path& path);

// The bytes of a data file that passes the check above.
Result<std::string> read_data_bytes(FileOperations& files, const std::filesystem::path& path);

// Checks the bytes of a data file: UTF-8 without a byte-order mark, exactly
// one JSON value, an object, of a schema this version reads. Returns the
// object unchanged.
Result<nlohmann::json> parse_data_text(std::string_view bytes);

// Reads and checks a data file (as above); a file that cannot be read gives
// the system's error, one that is no regular file or too large the check's.
Result<nlohmann::json> read_data_file(FileOperations& files, const std::filesystem::path& path);

// The bytes of a data file: two-space indent, keys sorted, numbers in their
// kind, no final line break. Invalid UTF-8 in a text is replaced, so writing
// never fails.
std::string data_file_text(const nlohmann::json& document);

// Moves a data file that exists but does not read valid (hand-edited, of a
// newer version, unreadable) to "quillmet.corrupt-<stem>.json" beside it, so
// that nothing written afterwards destroys it.
Result<void> preserve_refused_data_file(FileOperations& files, const std::filesystem::path& folder);

// Writes `bytes` as the data file of `folder`. A data file that is there but
// fails `check_data_file_kind` ends the write with that refusal, untouched.
// Otherwise the current data file,
// when it reads valid, becomes the backup, written through the same atomic
// replace from the very bytes just checked; a data file that exists but does
// not read valid is moved aside instead and the backup keeps what it held.
// `known_valid` may hold bytes this program wrote or checked earlier: a data
// file with exactly those bytes needs no second parse.
Result<void> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                              std::string_view bytes, std::string_view known_valid = {});

// Bytes the program wrote or read valid, remembered by size and hash rather
// than kept (tens of megabytes for a long history): enough to tell that the
// data file still holds exactly them.
struct KnownBytes {
    std::size_t size = 0;
    std::size_t hash = 0;
    bool operator==(const KnownBytes&) const = default;
};
KnownBytes known_bytes_of(std::string_view bytes);

// `write_data_bytes` with the known bytes remembered that way.
Result<void> write_data_bytes(FileOperations& files, const std::filesystem::path& folder,
                              std::string_view bytes, std::optional<KnownBytes> known_valid);

// The same, from a document.
Result<void> write_data_file(FileOperations& files, const std::filesystem::path& folder,
                             const nlohmann::json& document);

}  // namespace quillmet::storage
