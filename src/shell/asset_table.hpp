#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embedded_assets.hpp"

namespace quillmet::shell {

// The built page, compressed with brotli and keyed by path ("/index.html").
// Keys match byte for byte. Nothing is cached: every `get` decompresses anew.
class PageAssetTable {
  public:
    PageAssetTable() = default;
    explicit PageAssetTable(std::span<const EmbeddedAsset> entries) : m_entries(entries) {}

    // The decompressed bytes of the entry, or none when no key matches or the
    // stored bytes do not decompress (a damaged entry counts as missing).
    std::optional<std::vector<unsigned char>> get(std::string_view key) const;

    // Every entry with its stored bytes, in table order.
    std::span<const EmbeddedAsset> entries() const { return m_entries; }

  private:
    std::span<const EmbeddedAsset> m_entries;
};

// Decodes one complete brotli stream; none on any decoding error, a truncated
// stream included. No partial data is ever returned.
std::optional<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> input);

// "%2D" → "-"; a "%" not followed by two hex digits stays as it is. Invalid
// UTF-8 in the result is replaced by U+FFFD rather than refused.
std::string percent_decode(std::string_view text);

// The lookup key a request path names first ("/" → "/index.html"), after
// dropping one trailing "/", percent-decoding, and joining the non-empty,
// non-"." parts split at "/" or "\".
std::string asset_key_for_path(std::string_view request_path);

// The content type by file extension; "application/octet-stream" for others.
std::string_view content_type_for(std::string_view key);

struct ServedAsset {
    std::string key;
    std::string_view content_type;
    std::vector<unsigned char> bytes;
};

// The request path of an address of the application's own page under this
// scheme, exactly as it stands in the address (still percent-encoded, query
// and fragment cut off; "" for the bare address); none for any other
// address. The lookup below decodes it, once.
std::optional<std::string_view> application_request_path(std::string_view scheme,
                                                         std::string_view address);

// What a request for this path (query and fragment already removed or not)
// is answered with: the key itself, then the name with ".html", then the name
// followed by "/index.html", then "/index.html". None only when not even the
// start page is in the table.
std::optional<ServedAsset> resolve_asset_request(const PageAssetTable& table,
                                                 std::string_view request_path);

}  // namespace quillmet::shell
