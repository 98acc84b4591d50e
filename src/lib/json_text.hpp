#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.hpp"

namespace quillmet {

// Files the host reads may come from anywhere; deeper nesting than this is
// refused before the parser sees it, so no later recursive walk can overflow.
inline constexpr std::size_t max_json_depth = 128;

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view text);

// Parses one JSON value; the error carries the reader's message.
Result<nlohmann::json> parse_json_limited(std::string_view text,
                                          std::size_t max_depth = max_json_depth);

// Compact text with invalid UTF-8 replaced, so dumping never throws.
std::string dump_compact(const nlohmann::json& value);

}  // namespace quillmet
