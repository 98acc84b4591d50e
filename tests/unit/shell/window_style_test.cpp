/*
 * Tests css_colour, which writes a colour as #rrggbb when it is opaque and as rgba with a
 * three-decimal alpha otherwise, and window_background_css, which picks the window's background
 * rule.
 */
#include "shell/window_style.hpp"

#include <gtest/gtest.h>

namespace quillmet::shell {
namespace {

TEST(CssColour, OpaqueAsHexOtherwiseWithItsAlpha) {
    struct Case {
        Colour colour;
        std::string_view css;
    };
    const Case cases[] = {
        {{9, 13, 22, 255}, "#090d16"},
        {{255, 255, 255, 255}, "#ffffff"},
        {{0, 0, 0, 255}, "#000000"},
        {{0, 0, 0, 0}, "rgba(0, 0, 0, 0.000)"},
        {{1, 2, 3, 128}, "rgba(1, 2, 3, 0.502)"},
        {{200, 100, 50, 1}, "rgba(200, 100, 50, 0.004)"},
        {{10, 20, 30, 254}, "rgba(10, 20, 30, 0.996)"},
    };
    for (const Case& c : cases) EXPECT_EQ(css_colour(c.colour), c.css) << c.css;
}

TEST(WindowBackgroundCss, TransparentColouredOrTheThemes) {
    WindowDefinition see_through;
    see_through.transparent = true;
    see_through.background = Colour{9, 13, 22, 255};
    // When transparent is set, it wins over a background colour that is also set.
    EXPECT_EQ(window_background_css(see_through), "window { background-color: transparent; }");

    WindowDefinition coloured;
    coloured.background = Colour{9, 13, 22, 255};
    EXPECT_EQ(window_background_css(coloured), "window { background-color: #090d16; }");

    const WindowDefinition plain;
    // With no colour and no transparency, no rule is returned and the theme's background stays.
    EXPECT_EQ(window_background_css(plain), std::nullopt);
}

}  // namespace
}  // namespace quillmet::shell
