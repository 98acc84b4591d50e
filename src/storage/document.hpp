#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet::storage {

inline constexpr std::uint64_t current_schema_version = 2;

inline constexpr std::string_view not_an_object_text =
    "El archivo de datos no contiene un objeto JSON";
inline constexpr std::string_view unsupported_schema_prefix = "Versión de esquema no compatible: ";

// The built-in document a new installation starts with.
nlohmann::json default_storage_data();

// Lays `incoming` over `current`: `settings` key by key (one level deep),
// every other top-level key replaced whole; keys that `incoming` lacks stay.
// Nothing happens unless both are objects.
void merge_storage_data(nlohmann::json& current, nlohmann::json incoming);

// Refuses what cannot be a document (not an object, a newer schema) and
// brings everything else to schema 2, filling what is missing from the
// defaults. Unknown keys, top-level and inside `settings`, are kept.
Result<nlohmann::json> normalize_storage_data(nlohmann::json document);

// The same for a document already known to be an object with an accepted
// schema, changed in place; it only adds or replaces what is missing or of
// the wrong kind, so a normalised document stays exactly as it is.
void normalize_in_place(nlohmann::json& document);

// `schemaVersion` as a whole number when it is one (written without fraction
// or exponent and not negative); empty for every other value or none.
std::optional<std::uint64_t> whole_schema_version(const nlohmann::json& document);

// Empty when the document's schema is one this version can read, else the
// refusal text ("Versión de esquema no compatible: N").
std::optional<std::string> unsupported_schema(const nlohmann::json& document);

}  // namespace quillmet::storage
