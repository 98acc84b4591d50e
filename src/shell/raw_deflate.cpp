#include "shell/raw_deflate.hpp"

#include <zlib.h>

#include <limits>
#include <memory>
#include <span>

namespace quillmet::shell {

std::optional<std::string> raw_deflate(std::span<const std::string_view> pieces, int level) {
    std::size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    // zlib counts a call's bytes in 32 bits; answers are far smaller.
    if (total > std::numeric_limits<uInt>::max() / 2) {
        return std::nullopt;
    }
    z_stream stream{};
    // Negative window bits: raw deflate. 8 is zlib's default memory level.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // Room for the bound zlib gives, so that no call runs out of it. Left
    // unfilled: what the compressed bytes do not reach is never touched.
    const uLong room = deflateBound(&stream, static_cast<uLong>(total));
    auto out = std::make_unique_for_overwrite<char[]>(room);
    stream.next_out = reinterpret_cast<Bytef*>(out.get());
    stream.avail_out = static_cast<uInt>(room);
    bool fed = true;
    for (std::string_view piece : pieces) {
        // An empty piece gives zlib nothing to do, which it counts an error.
        if (piece.empty()) continue;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = static_cast<uInt>(piece.size());
        if (deflate(&stream, Z_NO_FLUSH) != Z_OK || stream.avail_in != 0) {
            fed = false;
            break;
        }
    }
    const bool done = fed && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (!done) {
        return std::nullopt;
    }
    return std::string(out.get(), size);
}

std::optional<std::string> raw_deflate(std::string_view text, int level) {
    const std::string_view pieces[] = {text};
    return raw_deflate(pieces, level);
}

}  // namespace quillmet::shell
