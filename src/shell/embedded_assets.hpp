#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quillmet::shell {

// One file of the built page as the build embedded it: its key (a path that
// begins with "/") and its bytes compressed with brotli.
struct EmbeddedAsset {
    std::string_view key;
    std::span<const unsigned char> compressed;
};

// Generated at build time from dist/renderer by tools/embed_assets.cpp.
std::span<const EmbeddedAsset> embedded_page_assets();

}  // namespace quillmet::shell
