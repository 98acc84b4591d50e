/*
 * Reads the colours of a drop-down's popup list from a page's JSON arguments and writes them as a
 * toolkit style sheet. read_popup_list_style walks a table that pairs each JSON key with the style
 * field it fills. It reads each entry through read_colour and stops at the first error.
 * read_colour accepts only a string that opaque_hex_colour can parse as "#rrggbb", and every
 * colour gets alpha 255. popup_list_css turns the five colours into text with css_colour. It joins
 * rules that all begin with one selector for the popup's framed scrolled window, so they apply
 * inside that list and nowhere else.
 */
#include "shell/popup_list_style.hpp"

#include <array>
#include <optional>

#include "shell/window_style.hpp"

namespace quillmet::shell {
namespace {

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

std::optional<Colour> opaque_hex_colour(std::string_view text) {
    // Exactly seven characters, so "#fff" and "#ff000080" are refused.
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t index = 0; index < channels.size(); ++index) {
        const auto high = hex_digit(text[1 + 2 * index]);
        const auto low = hex_digit(text[2 + 2 * index]);
        if (!high || !low) return std::nullopt;
        // Both letter cases are accepted: "#1a2B3c" gives channels 26, 43 and 60.
        channels[index] = static_cast<std::uint8_t>(*high * 16 + *low);
    }
    return Colour{channels[0], channels[1], channels[2], 255};
}

Result<Colour> read_colour(const nlohmann::json& args, std::string_view command,
                           std::string_view key) {
    const auto refuse = [&](std::string_view reason) {
        return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                    "`: " + std::string(reason));
    };
    // Arguments that are not an object are reported as missing the field, like an absent key. A
    // null value is present, so it fails below as not being a string.
    if (!args.is_object() || !args.contains(key)) {
        return refuse("missing field `" + std::string(key) + "`");
    }
    // The key was just found, so this lookup does not throw.
    const auto& value = args.at(std::string(key));
    if (!value.is_string()) return refuse("expected a string");
    auto colour = opaque_hex_colour(value.get_ref<const std::string&>());
    if (!colour) return refuse("expected a colour as #rrggbb");
    return *colour;
}

}  // namespace

Result<PopupListStyle> read_popup_list_style(const nlohmann::json& args, std::string_view command) {
    PopupListStyle style;
    // The pointers aim into the local style, which is filled in place and returned by value. The
    // table's order decides which key a refusal names first.
    const std::pair<std::string_view, Colour*> fields[] = {
        {"background", &style.background},
        {"text", &style.text},
        {"selectedBackground", &style.selected_background},
        {"selectedText", &style.selected_text},
        {"border", &style.border},
    };
    for (const auto& [key, target] : fields) {
        auto colour = read_colour(args, command, key);
        // After the first bad colour, the later keys are not read.
        if (!colour) return std::unexpected(colour.error());
        *target = *colour;
    }
    return style;
}

std::string popup_list_css(const PopupListStyle& style) {
    const std::string background = css_colour(style.background);
    const std::string text = css_colour(style.text);
    const std::string selected_background = css_colour(style.selected_background);
    const std::string selected_text = css_colour(style.selected_text);
    const std::string border = css_colour(style.border);
    // The popup window has no see-through visual, so its corners cannot be
    // cut round: the frame draws the list's edge, square. The row under the
    // keyboard is the selected one, so the tree view's own dotted focus box
    // says nothing more and is not drawn. The tree view's node is not the
    // frame's direct child in the toolkit's tree, hence the descendant match.
    const std::string list = "window.background > scrolledwindow.frame";
    // The hover rule repeats the normal colours, so a row under the pointer looks unchanged. The
    // scrollbar slider takes the border colour, so it stands out against a trough drawn in the
    // background colour.
    return list + " { background-color: " + background + "; border: 1px solid " + border +
           "; border-radius: 0; }\n" + list + " treeview.view { background-color: " + background +
           "; color: " + text +
           "; outline-style: none; outline-width: 0; -gtk-outline-radius: 0; }\n" + list +
           " treeview.view:hover { background-color: " + background + "; color: " + text + "; }\n" +
           list + " treeview.view:selected, " + list +
           " treeview.view:selected:focus { background-color: " + selected_background +
           "; color: " + selected_text + "; }\n" + list + " scrollbar, " + list +
           " scrollbar trough { background-color: " + background + "; border-color: " + border +
           "; }\n" + list + " scrollbar slider { background-color: " + border + "; }\n";
}

}  // namespace quillmet::shell
