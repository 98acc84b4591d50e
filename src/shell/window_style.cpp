/*
 * Turns a window's transparency and background colour into a one-rule style sheet, writing each
 * colour by hand as hex or rgba.
 */
#include "shell/window_style.hpp"

namespace quillmet::shell {
namespace {

void append_hex(std::string& text, std::uint8_t value) {
    constexpr std::string_view digits = "0123456789abcdef";
    text += digits[value >> 4];
    text += digits[value & 0x0f];
}

}  // namespace

std::string css_colour(const Colour& colour) {
    if (colour.alpha == 255) {
        std::string text = "#";
        append_hex(text, colour.red);
        append_hex(text, colour.green);
        append_hex(text, colour.blue);
        return text;
    }
    // Thousandths, rounded to the nearest.
    const unsigned thousandths = (colour.alpha * 1000u + 127u) / 255u;
    std::string fraction = std::to_string(thousandths);
    // Alpha 128 gives (128000 + 127) / 255 = 502, written 0.502. Alpha 2 gives 8, padded to 0.008.
    // The largest, 254, gives 996, so the text is never longer than three digits.
    fraction.insert(0, 3 - fraction.size(), '0');
    return "rgba(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
           std::to_string(colour.blue) + ", 0." + fraction + ")";
}

std::optional<std::string> window_background_css(const WindowDefinition& definition) {
    // Transparency wins over any background colour that is set.
    if (definition.transparent) return "window { background-color: transparent; }";
    if (!definition.background) return std::nullopt;
    return "window { background-color: " + css_colour(*definition.background) + "; }";
}

}  // namespace quillmet::shell
