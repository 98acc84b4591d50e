/*
 * Tests read_popup_list_style, which turns a JSON object of five colour strings into a style, and
 * popup_list_css, which writes that style into a style sheet. Each refusal names the field and the
 * command.
 */
#include "shell/popup_list_style.hpp"

#include <gtest/gtest.h>

namespace quillmet::shell {
namespace {

using nlohmann::json;

// All five fields are valid. "text" uses capital hex digits to show that either case is read.
json full_style() {
    return json{{"background", "#0d1220"},
                {"text", "#F2F3F5"},
                {"selectedBackground", "#3b2d73"},
                {"selectedText", "#ffffff"},
                {"border", "#5b6478"}};
}

TEST(PopupListStyle, ReadsTheFiveColours) {
    auto style = read_popup_list_style(full_style(), "window:set_popup_style");
    ASSERT_TRUE(style) << style.error().message;
    EXPECT_EQ(style->background, (Colour{0x0d, 0x12, 0x20, 255}));
    // "#F2F3F5" is read as 0xf2, 0xf3, 0xf5: the hex is case-insensitive and alpha is always 255.
    EXPECT_EQ(style->text, (Colour{0xf2, 0xf3, 0xf5, 255}));
    EXPECT_EQ(style->selected_background, (Colour{0x3b, 0x2d, 0x73, 255}));
    EXPECT_EQ(style->border, (Colour{0x5b, 0x64, 0x78, 255}));
}

// The colours are written into a style sheet: anything but "#rrggbb" could
// carry rules of its own into it.
TEST(PopupListStyle, RefusesAnythingButAnOpaqueHexColour) {
    struct Case {
        json value;
        std::string_view reason;
    };
    const Case cases[] = {
        {"red", "expected a colour as #rrggbb"},
        {"#fff", "expected a colour as #rrggbb"},
        {"#0d1220ff", "expected a colour as #rrggbb"},
        {"#0d122g", "expected a colour as #rrggbb"},
        {"#000000; } * { color: red", "expected a colour as #rrggbb"},
        {"rgba(0, 0, 0, 1)", "expected a colour as #rrggbb"},
        {12, "expected a string"},
        {nullptr, "expected a string"},
    };
    // Only selectedText is replaced, so every error must name that field while the other four stay
    // valid.
    for (const Case& c : cases) {
        json args = full_style();
        args["selectedText"] = c.value;
        auto style = read_popup_list_style(args, "window:set_popup_style");
        ASSERT_FALSE(style) << c.value.dump();
        EXPECT_EQ(style.error().message,
                  "invalid args `selectedText` for command `window:set_popup_style`: " +
                      std::string(c.reason));
    }
    // A missing field gets its own reason, "missing field `border`", rather than the type reason.
    json missing = full_style();
    missing.erase("border");
    auto style = read_popup_list_style(missing, "window:set_popup_style");
    ASSERT_FALSE(style);
    EXPECT_EQ(style.error().message,
              "invalid args `border` for command `window:set_popup_style`: missing field `border`");
    // Arguments that are not an object are refused as well.
    EXPECT_FALSE(read_popup_list_style(json::array(), "window:set_popup_style"));
}

TEST(PopupListStyle, StyleSheetColoursTheListItsRowsAndTheSelection) {
    auto style = read_popup_list_style(full_style(), "window:set_popup_style");
    ASSERT_TRUE(style);
    const std::string css = popup_list_css(*style);
    const std::string list = "window.background > scrolledwindow.frame";
    EXPECT_NE(css.find(list + " { background-color: #0d1220; border: 1px solid #5b6478;"),
              std::string::npos)
        << css;
    // The text colour given as "#F2F3F5" appears as "#f2f3f5", so the sheet always writes
    // lowercase hex.
    EXPECT_NE(css.find(list + " treeview.view { background-color: #0d1220; color: #f2f3f5;"),
              std::string::npos)
        << css;
    EXPECT_NE(css.find("treeview.view:selected:focus { background-color: #3b2d73; color: #ffffff;"),
              std::string::npos)
        << css;
    // The focus outline is turned off so that only the selection colours mark the selected row.
    EXPECT_NE(css.find("outline-style: none"), std::string::npos) << css;
}

}  // namespace
}  // namespace quillmet::shell
