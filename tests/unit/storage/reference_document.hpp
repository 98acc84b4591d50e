#pragma once

// The document's rules written the plain way, over whole values: the
// storage keeps member texts instead, and its tests check that it gives
// exactly what these give.
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet::storage::testing {

// Lays `incoming` over `current`: `settings` key by key (one level deep),
// every other top-level key replaced whole; keys that `incoming` lacks stay.
// Nothing happens unless both are objects.
void merge_storage_data(nlohmann::json& current, nlohmann::json incoming);

// Refuses what cannot be a document (not an object, a newer schema) and
// brings everything else to schema 2, filling what is missing from the
// defaults. Unknown keys, top-level and inside `settings`, are kept.
Result<nlohmann::json> normalize_storage_data(nlohmann::json document);

// The same for a document already known to be an object with an accepted
// schema, changed in place.
void normalize_in_place(nlohmann::json& document);

// The data file's checks on its bytes (UTF-8, one JSON value, an object, a
// schema this version reads), returning the value.
Result<nlohmann::json> parse_data_text(std::string_view bytes);

}  // namespace quillmet::storage::testing
