/*
 * Serves the page built into the program from a brotli-compressed table. A request path is decoded
 * and normalised into a key by asset_key_for_path, then resolve_asset_request tries a fixed list
 * of candidate keys. Each lookup decompresses its entry through brotli_decompress. HTML answers
 * also pass through replace_invalid_utf8 before they are served. application_request_path picks
 * the path out of an address under the application's own origin.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "shell/bridge.hpp"
#include "shell/utf8.hpp"

namespace quillmet::shell {
namespace {

// Deleter for the unique_ptr, so the decoder state is destroyed on every return path.
struct DecoderFree {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Sets both the size of each input slice handed to the decoder and the size of the output window
// it writes into.
constexpr std::size_t chunk_size = 4096;

// The -1 for a non-hex digit tells percent_decode to keep the "%" as a plain byte.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Replaces every ill-formed UTF-8 sequence by U+FFFD, one per maximal
// invalid prefix, as decoders commonly do.
std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = utf8_step(text, i);
        if (step.code_point) {
            out.append(text.substr(i, step.length));
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += step.length;
    }
    return out;
}

// The key must be longer than the extension. A key that is exactly ".css" gets
// "application/octet-stream".
bool has_extension(std::string_view key, std::string_view extension) {
    return key.size() > extension.size() && key.ends_with(extension);
}

}  // namespace

// Feeds the input in 4096-byte slices and collects the output through a 4096-byte window until the
// decoder reports success, need for input past the end, or an error. Empty input asks for more
// input at once and gives none.
std::optional<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> input) {
    std::unique_ptr<BrotliDecoderState, DecoderFree> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<unsigned char> output;
    output.reserve(input.size());
    std::array<unsigned char, chunk_size> window{};
    std::size_t offset = 0;
    std::size_t available_in = 0;
    const unsigned char* next_in = nullptr;

    for (;;) {
        // A new slice is handed over only once the decoder has taken all of the previous one.
        if (available_in == 0 && offset < input.size()) {
            available_in = std::min(chunk_size, input.size() - offset);
            next_in = input.data() + offset;
            offset += available_in;
        }
        std::size_t available_out = window.size();
        unsigned char* next_out = window.data();
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Whatever the decoder wrote into the window on this pass is kept, whatever result it
        // reports.
        output.insert(output.end(), window.data(), next_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream mean the entry is not
                // what the build stored.
                if (available_in != 0 || offset != input.size()) return std::nullopt;
                return output;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // The window was full. The next pass offers it empty again.
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                if (offset >= input.size()) return std::nullopt;  // truncated
                break;
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return std::nullopt;
        }
    }
}

// Linear scan in which the first entry with an equal key wins. Its bytes are decompressed on every
// call.
std::optional<std::vector<unsigned char>> PageAssetTable::get(std::string_view key) const {
    for (const EmbeddedAsset& entry : m_entries) {
        if (entry.key == key) return brotli_decompress(entry.compressed);
    }
    return std::nullopt;
}

// Each valid escape becomes one byte: "%2D" gives 2*16+13 = 45, "-". "%zz", or a "%" with fewer
// than two characters after it, is copied unchanged. The UTF-8 repair runs after decoding, so
// "%FF" ends as U+FFFD.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return replace_invalid_utf8(bytes);
}

// Decoding happens before splitting, so an encoded "%2F" separates parts as well.
// "/docs//./guide/" loses its trailing "/", splits into "", "docs", "", ".", "guide" and gives
// "/docs/guide".
std::string asset_key_for_path(std::string_view request_path) {
    std::string_view path = request_path;
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = percent_decode(path);

    std::string key;
    std::size_t start = 0;
    // The `<=` lets the loop visit the part after the last separator; an empty path runs once and
    // falls to "/index.html".
    while (start <= decoded.size()) {
        std::size_t end = decoded.find_first_of("/\\", start);
        if (end == std::string::npos) end = decoded.size();
        std::string_view part(decoded.data() + start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/index.html") : key;
}

std::string_view content_type_for(std::string_view key) {
    // Checks run in this order, and the first extension that matches decides the type.
    if (has_extension(key, ".html") || has_extension(key, ".htm")) return "text/html";
    if (has_extension(key, ".css")) return "text/css";
    if (has_extension(key, ".js") || has_extension(key, ".mjs")) return "text/javascript";
    if (has_extension(key, ".svg")) return "image/svg+xml";
    if (has_extension(key, ".json")) return "application/json";
    if (has_extension(key, ".png")) return "image/png";
    if (has_extension(key, ".ico")) return "image/x-icon";
    if (has_extension(key, ".woff2")) return "font/woff2";
    if (has_extension(key, ".wasm")) return "application/wasm";
    if (has_extension(key, ".txt")) return "text/plain";
    return "application/octet-stream";
}

std::optional<std::string_view> application_request_path(std::string_view scheme,
                                                         std::string_view address) {
    if (!is_application_address(scheme, address)) return std::nullopt;
    std::string_view path = address.substr(application_origin(scheme).size());
    if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) {
        path = path.substr(0, cut);
    }
    return path;
}

std::optional<ServedAsset> resolve_asset_request(const PageAssetTable& table,
                                                 std::string_view request_path) {
    // The query and fragment are cut here too, because callers may pass a path that still has
    // them.
    std::string_view path = request_path;
    if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) {
        path = path.substr(0, cut);
    }
    std::string key = asset_key_for_path(path);
    // For "/guide" the tries are "/guide", "/guide.html", "/guide/index.html", then "/index.html",
    // so an unknown path falls back to the start page.
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html",
                                                "/index.html"};
    for (const std::string& candidate : candidates) {
        if (auto bytes = table.get(candidate)) {
            if (content_type_for(candidate) == "text/html") {
                // Pages are UTF-8 text; a stray invalid byte is replaced so
                // the parser never guesses another encoding.
                std::string text = replace_invalid_utf8(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
                bytes->assign(text.begin(), text.end());
            }
            // content_type_for returns views of string literals, so the view stored here stays
            // valid after the call.
            return ServedAsset{candidate, content_type_for(candidate), std::move(*bytes)};
        }
    }
    return std::nullopt;
}

}  // namespace quillmet::shell
