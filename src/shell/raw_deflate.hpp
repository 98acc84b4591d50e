#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmet::shell {

// The pieces, one after the other, compressed as raw deflate (RFC 1951, no
// zlib or gzip wrapper) at zlib's `level` (0 to 9); none when zlib cannot,
// which only running out of memory makes it.
std::optional<std::string> raw_deflate(std::span<const std::string_view> pieces, int level);
std::optional<std::string> raw_deflate(std::string_view text, int level);

}  // namespace quillmet::shell
