/*
 * Lowercases the renderer string and reports true when any of three software rasteriser names
 * appears anywhere in it.
 */
#include "shell/gl_renderer.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quillmet::shell {

bool is_software_renderer(std::string_view renderer) {
    std::string lower(renderer);
    // Bytes pass through as unsigned char because std::tolower of a negative char is undefined.
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 3> names{"llvmpipe", "softpipe", "swrast"};
    return std::ranges::any_of(
        names, [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace quillmet::shell
