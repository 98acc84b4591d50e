#pragma once

#include <optional>
#include <string>

#include "shell/app_context.hpp"

namespace quillmet::shell {

// A colour as CSS writes it: "#rrggbb" when opaque, "rgba(r, g, b, a)" with
// the alpha to three decimals otherwise. Written without the locale, whose
// decimal comma CSS would not read.
std::string css_colour(const Colour& colour);

// The style sheet of one window, painted behind its page: a see-through
// window stays transparent, an opaque one shows its background colour until
// the page paints. None for an opaque window without a colour of its own,
// which keeps the theme's.
std::optional<std::string> window_background_css(const WindowDefinition& definition);

}  // namespace quillmet::shell
