#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/app_context.hpp"

namespace quillmet::shell {

// The colours of the open list of a page's drop-down, which the web engine
// draws as a toolkit popup outside the page's reach. The page sends them from
// its theme so that the list matches the cards it opens over.
struct PopupListStyle {
    Colour background;
    Colour text;
    Colour selected_background;
    Colour selected_text;
    Colour border;
    bool operator==(const PopupListStyle&) const = default;
};

// Reads {background, text, selectedBackground, selectedText, border}, each an
// opaque "#rrggbb". Only that form is taken: the colours end up in a style
// sheet, and nothing else the page sends may reach it.
Result<PopupListStyle> read_popup_list_style(const nlohmann::json& args, std::string_view command);

// The toolkit style sheet for that list: the engine's popup is a window whose
// only child is a framed scrolled window around a tree view.
std::string popup_list_css(const PopupListStyle& style);

}  // namespace quillmet::shell
