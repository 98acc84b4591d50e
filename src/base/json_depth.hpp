#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace quillmet {

// Offset of the bracket that opens nesting level `depth + 1` in a JSON text,
// brackets inside strings not counted; the text's size when no level goes
// that deep. Readers of outside input use it to refuse (and to point at) a
// nesting that would exhaust the parser's stack.
std::size_t offset_beyond_depth(std::string_view text, std::size_t depth);

// Offset just past the JSON string whose opening quote is at `begin`; the
// text's size when it never closes. Inline: scanners of long texts call it
// for every string they pass. It jumps from quote to quote (most of a record
// is in its strings): a quote closes the string when the run of backslashes
// right before it is even, since each pair of them is one escaped backslash.
inline std::size_t end_of_json_string(std::string_view text, std::size_t begin) {
    const char* const first = text.data() + begin + 1;
    const char* const end = text.data() + text.size();
    for (const char* quote = first; quote < end; ++quote) {
        quote = static_cast<const char*>(std::memchr(quote, '"', end - quote));
        if (quote == nullptr) {
            break;
        }
        const char* escapes = quote;
        while (escapes > first && escapes[-1] == '\\') {
            --escapes;
        }
        if ((quote - escapes) % 2 == 0) {
            return static_cast<std::size_t>(quote + 1 - text.data());
        }
    }
    return text.size();
}

}  // namespace quillmet
