#include "shell/json_array_split.hpp"

namespace quillmet::shell {
namespace {

// Offset just past the string whose opening quote is at `at`.
std::size_t past_string(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

constexpr std::size_t object_mark = static_cast<std::size_t>(-1);

}  // namespace

std::optional<ArraySplit> split_largest_array(std::string_view json, std::size_t parts) {
    std::vector<std::size_t> open;  // an array's '[' offset, or object_mark
    std::optional<ArraySplit> largest;
    for (std::size_t i = 0; i < json.size(); ++i) {
        switch (json[i]) {
            case '"':
                i = past_string(json, i) - 1;
                break;
            case '[':
            case '{':
                open.push_back(json[i] == '[' ? i : object_mark);
                break;
            case ']':
            case '}': {
                if (open.empty() || (open.back() == object_mark) != (json[i] == '}')) {
                    return std::nullopt;
                }
                const std::size_t begin = open.back();
                open.pop_back();
                if (json[i] == ']' && (!largest || i - begin > largest->close - largest->open)) {
                    largest = ArraySplit{begin, i, {}};
                }
                break;
            }
            default:
                break;
        }
    }
    if (!largest || !open.empty()) {
        return std::nullopt;
    }
    // The commas of the array's own level, the first past each even cut.
    const std::size_t size = largest->close - largest->open;
    std::size_t depth = 0;
    std::size_t next = 1;
    for (std::size_t i = largest->open + 1; i < largest->close && next < parts; ++i) {
        switch (json[i]) {
            case '"':
                i = past_string(json, i) - 1;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                --depth;
                break;
            case ',':
                if (depth == 0 && i - largest->open >= size * next / parts) {
                    largest->commas.push_back(i);
                    ++next;
                }
                break;
            default:
                break;
        }
    }
    return largest;
}

}  // namespace quillmet::shell
