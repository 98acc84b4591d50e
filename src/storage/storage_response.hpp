#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace quillmet::storage {

// The answer of both storage commands. `data` is set only on success (and
// left out of a save answered without the document) and `error` only on
// failure; `data` shares the cached document, so an answer is meant to be
// turned into text at once and then dropped.
struct StorageResponse {
    bool success = false;
    std::shared_ptr<const nlohmann::json> data;
    // `data` as compact text when the storage already has it at hand.
    std::shared_ptr<const std::string> data_text;
    std::string error;
    bool is_fallback = false;
    std::string storage_path;
};

// Compact JSON text with the fields in the order `success`, `data`, `error`,
// `isFallback`, `storagePath` (an absent `data` or `error` is left out) and
// the document's keys sorted. Text that is not UTF-8 (a path) is replaced by
// U+FFFD, so this never fails.
std::string storage_response_text(const StorageResponse& response);

// The same as a JSON value that keeps that field order, for callers that
// place the answer inside a larger ordered value.
nlohmann::ordered_json storage_response_json(const StorageResponse& response);

// A value with its objects' keys in sorted order, as an ordered value.
nlohmann::ordered_json to_ordered_json(const nlohmann::json& value);

}  // namespace quillmet::storage
