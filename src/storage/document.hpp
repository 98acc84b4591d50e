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

// `schemaVersion` as a whole number when it is one (written without fraction
// or exponent and not negative); empty for every other value or none.
std::optional<std::uint64_t> whole_schema_version(const nlohmann::json& document);

// Empty when the document's schema is one this version can read, else the
// refusal text ("Versión de esquema no compatible: N").
std::optional<std::string> unsupported_schema(const nlohmann::json& document);

}  // namespace quillmet::storage
