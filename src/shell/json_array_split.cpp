/*
 * Finds the largest array in a JSON text and where its elements can be cut into roughly even
 * parts. One pass over brackets and commas outside strings keeps a stack of open brackets and
 * records the widest matched array; a second pass walks only that array's interior, tracking
 * nesting depth, to pick its top-level commas. Both passes share `each_structural`, whose callback
 * stops the scan by returning false.
 */
#include "shell/json_array_split.hpp"

#include "base/json_depth.hpp"

namespace quillmet::shell {
namespace {

// Calls `on(offset, byte)` for each bracket and comma of json[from, to)
// that is outside strings.
template <typename On>
void each_structural(std::string_view json, std::size_t from, std::size_t to, On on) {
    for (std::size_t i = from; i < to; ++i) {
        const char c = json[i];
        if (c == '"') {
            // Scanning resumes at the offset `end_of_json_string` returns; the -1 cancels the
            // loop's ++i, so brackets and commas inside strings are never seen.
            i = end_of_json_string(json, i) - 1;
        } else if (c == '[' || c == '{' || c == ']' || c == '}' || c == ',') {
            if (!on(i, c)) return;
        }
    }
}

constexpr std::size_t object_mark = static_cast<std::size_t>(-1);

}  // namespace

std::optional<ArraySplit> split_largest_array(std::string_view json, std::size_t parts) {
    std::vector<std::size_t> open;  // an array's '[' offset, or object_mark
    std::optional<ArraySplit> largest;
    bool matched = true;
    each_structural(json, 0, json.size(), [&](std::size_t i, char c) {
        if (c == '[' || c == '{') {
            open.push_back(c == '[' ? i : object_mark);
        } else if (c == ']' || c == '}') {
            // A '}' must close an object mark and a ']' an array offset; any other pairing, or a
            // closer with nothing open, ends the scan.
            if (open.empty() || (open.back() == object_mark) != (c == '}')) {
                matched = false;
                return false;
            }
            const std::size_t begin = open.back();
            open.pop_back();
            // Width is the distance between the brackets; the strict > keeps the first of equally
            // wide arrays.
            if (c == ']' && (!largest || i - begin > largest->close - largest->open)) {
                largest = ArraySplit{begin, i, {}};
            }
        }
        return true;
    });
    // Brackets still open at the end also mean the text does not match.
    if (!matched || !largest || !open.empty()) {
        return std::nullopt;
    }
    // The commas of the array's own level, the first past each even cut.
    const std::size_t size = largest->close - largest->open;
    std::size_t depth = 0;
    std::size_t next = 1;
    each_structural(json, largest->open + 1, largest->close, [&](std::size_t i, char c) {
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (depth == 0 && i - largest->open >= size * next / parts) {
            largest->commas.push_back(i);
            ++next;
        }
        // Stops once parts - 1 commas are found.
        return next < parts;
    });
    return largest;
}

}  // namespace quillmet::shell
