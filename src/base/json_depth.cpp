/*
 * Finds the first opening bracket nested deeper than depth, ignoring brackets inside strings and
 * escaped quotes. It returns that bracket's offset, or the text's size when none goes too deep.
 */
#include "base/json_depth.hpp"

namespace quillmet {

std::size_t offset_beyond_depth(std::string_view text, std::size_t depth) {
    std::size_t level = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // For example, with depth 1 the text [[1]] returns 1, the second bracket. With depth
            // 0, the first bracket is returned.
            if (++level > depth) return i;
        } else if ((c == ']' || c == '}') && level > 0) {
            // Stray closing brackets of a damaged text never count below zero.
            --level;
        }
    }
    return text.size();
}

}  // namespace quillmet
