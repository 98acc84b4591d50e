#pragma once

// Reading UTF-8 text one character at a time, for the places that hand text
// on to a reader that must never see ill-formed bytes (the page's addresses,
// the answers to the page).

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillmet::shell {

struct Utf8Step {
    // The character, when a well-formed sequence starts at the place read.
    std::optional<char32_t> code_point;
    // That sequence's length; otherwise the length of the longest start of
    // one there (at least 1), the part a decoder shows as one U+FFFD.
    std::size_t length = 1;
};

// The character of `text` that starts at `at` (which must be inside it).
Utf8Step utf8_step(std::string_view text, std::size_t at);

}  // namespace quillmet::shell
