#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmet::shell {

// The largest array of a JSON text and where its elements can be cut: the
// offsets of its brackets, and of the commas between elements (at the
// array's own level) nearest past each of `parts - 1` even cuts of it.
struct ArraySplit {
    std::size_t open = 0;   // offset of '['
    std::size_t close = 0;  // offset of the matching ']'
    std::vector<std::size_t> commas;
};

// Finds the text's largest array in one pass, strings skipped as the syntax
// says; none when the text holds no array or its brackets do not match. The
// text is the host's own JSON, so it is not checked any further.
std::optional<ArraySplit> split_largest_array(std::string_view json, std::size_t parts);

}  // namespace quillmet::shell
