#pragma once

#include <cstddef>
#include <string_view>

namespace quillmet {

// Offset of the bracket that opens nesting level `depth + 1` in a JSON text,
// brackets inside strings not counted; the text's size when no level goes
// that deep. Readers of outside input use it to refuse (and to point at) a
// nesting that would exhaust the parser's stack.
std::size_t offset_beyond_depth(std::string_view text, std::size_t depth);

// Offset just past the JSON string whose opening quote is at `begin`; the
// text's size when it never closes. Inline: scanners of long texts call it
// for every string they pass.
inline std::size_t end_of_json_string(std::string_view text, std::size_t begin) {
    for (std::size_t i = begin + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

}  // namespace quillmet
