#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "storage/json_reader.hpp"

namespace quillmet {

// Files the host reads may come from anywhere; the same depth limit and the
// same reader serve them as serve the data file.
inline constexpr std::size_t max_json_depth = storage::max_nesting_depth;

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
using storage::is_valid_utf8;

// Parses one JSON value with the depth limit; the error carries the reader's
// message. A leading byte-order mark is skipped: unlike the data file, these
// files have always been read with one.
Result<nlohmann::json> parse_json_limited(std::string_view text,
                                          std::size_t max_depth = max_json_depth);

// Compact text with invalid UTF-8 replaced, so dumping never throws.
std::string dump_compact(const nlohmann::json& value);

}  // namespace quillmet
