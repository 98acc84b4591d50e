/*
 * Checks the names the page interface is made of: the program's own names must pass, and each kind
 * of name that could not be written as it is into a script or a scheme registration must be
 * refused, with the field that failed named in the message.
 */
#include "shell/page_interface.hpp"

#include <gtest/gtest.h>

#include "config/app_config.hpp"

namespace quillmet::shell {
namespace {

TEST(PageInterface, TheProgramsNamesPass) {
    // Empty inputs to build_app_context give the names the program starts with.
    const AppContext context = config::build_app_context({}, {});
    EXPECT_TRUE(check_page_interface(context.page));
}

// Each name is written into a script or a scheme registration as it is, so a
// name that would change the script's meaning or never match an address the
// engine hands back is refused before any window exists.
TEST(PageInterface, RefusesNamesThatCannotBeUsedAsTheyAre) {
    // Shows what passes: a dollar sign, underscores and digits after the first character are
    // allowed in the script names.
    const PageInterface good{.scheme = "app",
                             .message_handler = "app",
                             .event_function = "__appEvent",
                             .window_label_global = "__APP_LABEL__",
                             .composited_global = "$composited",
                             .software_rendering_global = "_software2"};
    ASSERT_TRUE(check_page_interface(good));

    struct Case {
        PageInterface page;
        std::string_view refusal;
    };
    // Copies the good interface and changes one field, so each case fails for that field alone.
    auto with = [&](auto change) {
        PageInterface page = good;
        change(page);
        return page;
    };
    const Case cases[] = {
        {with([](PageInterface& p) { p.scheme = ""; }),
         "the page scheme `` is no lower-case scheme"},
        {with([](PageInterface& p) { p.scheme = "App"; }), "the page scheme `App`"},
        {with([](PageInterface& p) { p.scheme = "1app"; }), "the page scheme `1app`"},
        {with([](PageInterface& p) { p.scheme = "app:x"; }), "the page scheme `app:x`"},
        {with([](PageInterface& p) { p.message_handler = ""; }), "message handler ``"},
        {with([](PageInterface& p) { p.message_handler = "a-b"; }), "message handler `a-b`"},
        {with([](PageInterface& p) { p.event_function = "f();alert(1)"; }), "event function"},
        {with([](PageInterface& p) { p.event_function = "2f"; }), "event function `2f`"},
        {with([](PageInterface& p) { p.window_label_global = "a.b"; }), "window label global"},
        {with([](PageInterface& p) { p.composited_global = "a b"; }), "compositing global"},
        {with([](PageInterface& p) { p.software_rendering_global = "x\""; }),
         "software rendering global"},
    };
    for (const Case& c : cases) {
        const Result<void> checked = check_page_interface(c.page);
        ASSERT_FALSE(checked) << c.refusal;
        // Only part of the message is matched, so the words around the field's name and value can
        // change without breaking these cases.
        EXPECT_NE(checked.error().message.find(c.refusal), std::string::npos)
            << checked.error().message;
    }
}

}  // namespace
}  // namespace quillmet::shell
