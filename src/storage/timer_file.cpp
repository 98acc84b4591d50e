/*
 * Writes, reads and removes the small file that holds a running timer's state beside the data
 * file. `timer_file_text` wraps the timer's compact text in an object with a `dataFile` member,
 * the data file's size and CRC-32 as made by `digest_value`. `read_timer_file` takes the timer
 * back only when the file is valid UTF-8, parses within the save's depth limit and has exactly the
 * two members, with the digest equal to the one given. The check and the writing both go through
 * `digest_value`, so what is written is what a later read compares against.
 */
#include "storage/timer_file.hpp"

#include <nlohmann/json.hpp>

#include "files/atomic_write.hpp"
#include "storage/json_reader.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

// Keys come out sorted in a dump (`crc32` before `size`), whichever order they are listed in here.
json digest_value(const DocumentDigest& digest) {
    return {{"size", digest.size}, {"crc32", digest.crc32}};
}

// The digest must match as a whole object, so a `dataFile` with extra or missing members never
// names the data file.
bool names(const json& value, const DocumentDigest& digest) {
    return value.is_object() && value.size() == 2 && value == digest_value(digest);
}

}  // namespace

// `active_timer` goes in as it stands, unchecked, so it must already be one compact JSON value or
// the file will not parse back.
std::string timer_file_text(std::string_view active_timer, const DocumentDigest& data_file) {
    std::string text = "{\"activeTimer\":";
    text += active_timer;
    text += ",\"dataFile\":";
    text += digest_value(data_file).dump();
    text += '}';
    return text;
}

Result<files::WriteOutcome> write_timer_file(FileOperations& files,
                                             const std::filesystem::path& folder,
                                             std::string_view file_text) {
    return files::atomic_write(files, folder / timer_file_name, file_text);
}

std::optional<std::string> read_timer_file(FileOperations& files,
                                           const std::filesystem::path& folder,
                                           const DocumentDigest& data_file) {
    SystemResult<std::string> bytes =
        files.read_file(folder / timer_file_name, max_timer_file_size);
    // Any read failure or bytes that are not UTF-8 count as no timer.
    if (!bytes || !is_valid_utf8(*bytes)) {
        return std::nullopt;
    }
    // The file nests exactly as deep as the save that wrote it (one object
    // around the timer), so the save's limit is the reader's: a heartbeat
    // the save accepted is never ignored at the next start.
    Result<json> value = parse_json_text(*bytes, max_nesting_depth);
    if (!value || !value->is_object() || value->size() != 2) {
        return std::nullopt;
    }
    auto timer = value->find("activeTimer");
    auto beside = value->find("dataFile");
    if (timer == value->end() || beside == value->end() || !names(*beside, data_file)) {
        return std::nullopt;
    }
    // A compact dump (indent -1) gives the writer's own form; the replacing error handler keeps
    // the dump from throwing.
    return timer->dump(-1, ' ', false, json::error_handler_t::replace);
}

// The outcome is dropped because a leftover file names a data file that no longer exists.
void remove_timer_file(FileOperations& files, const std::filesystem::path& folder) {
    (void)files.remove_file(folder / timer_file_name);
}

}  // namespace quillmet::storage
