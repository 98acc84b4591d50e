#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet::storage {

// Outside input (the data file, its backup, the page's document) may nest no
// deeper than this; the parser itself would cope, but copying, comparing and
// writing such a value recurse once per level.
inline constexpr std::size_t max_nesting_depth = 128;

inline constexpr std::string_view invalid_utf8_text = "stream did not contain valid UTF-8";

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);

// Parses exactly one JSON value; blanks may surround it, nothing else may
// follow it. A leading byte-order mark and nesting deeper than the limit are
// refused like any other syntax error, with the line and column. Numbers keep
// the kind they were written in (unsigned, negative or floating point).
Result<nlohmann::json> parse_json_text(std::string_view text,
                                       std::size_t max_depth = max_nesting_depth);

// Whether no array or object in the value lies deeper than the limit (the
// value itself counts as level 1 when it is an array or object).
bool nesting_within(const nlohmann::json& value, std::size_t max_depth = max_nesting_depth);

}  // namespace quillmet::storage
