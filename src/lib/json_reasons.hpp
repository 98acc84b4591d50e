#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillmet {

// Reasons for refusing a value, worded as the JSON reader words its own type
// errors, so every refusal of the page's arguments reads alike.
inline std::string type_reason(std::string_view expected, const nlohmann::json& found) {
    return "type must be " + std::string(expected) + ", but is " + found.type_name();
}

inline std::string missing_field_reason(std::string_view field) {
    return "key '" + std::string(field) + "' not found";
}

inline std::string field_reason(std::string_view field, const std::string& reason) {
    return "field '" + std::string(field) + "': " + reason;
}

}  // namespace quillmet
