#pragma once

#include <cstddef>
#include <string_view>

namespace quillmet {

// Offset of the bracket that opens nesting level `depth + 1` in a JSON text,
// brackets inside strings not counted; the text's size when no level goes
// that deep. Readers of outside input use it to refuse (and to point at) a
// nesting that would exhaust the parser's stack.
std::size_t offset_beyond_depth(std::string_view text, std::size_t depth);

}  // namespace quillmet
