#include "shell/raw_deflate.hpp"

#include <zlib.h>

#include <limits>
#include <memory>

namespace quillmet::shell {

std::optional<std::string> raw_deflate(std::string_view text, int level) {
    // zlib counts a call's bytes in 32 bits; answers are far smaller.
    if (text.size() > std::numeric_limits<uInt>::max() / 2) {
        return std::nullopt;
    }
    z_stream stream{};
    // Negative window bits: raw deflate. 8 is zlib's default memory level.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // Room for the bound zlib gives, so that one call with Z_FINISH ends it.
    // Left unfilled: what the compressed bytes do not reach is never touched.
    const uLong room = deflateBound(&stream, static_cast<uLong>(text.size()));
    auto out = std::make_unique_for_overwrite<char[]>(room);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.get());
    stream.avail_out = static_cast<uInt>(room);
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return std::string(out.get(), size);
}

}  // namespace quillmet::shell
