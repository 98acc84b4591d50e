/*
 * Parameterised tests for parse_accelerator. Each accepted text is checked against two renderings:
 * the grab-library string from keybinder_text and the portal trigger from portal_trigger_text.
 * Each refused text must fail with an error message that contains a given fragment. The accepted
 * table shows modifiers put in a fixed order whatever the input order, key names mapped to keysym
 * spellings, and aliases collapsing to one form.
 */
#include "shell/accelerator.hpp"

#include <gtest/gtest.h>

namespace quillmet::shell {
namespace {

// One accepted input together with its two expected renderings.
struct AcceptedCase {
    const char* text;
    const char* keybinder;
    const char* portal;  // the desktop portal's trigger form
};

class AcceptedAccelerator : public testing::TestWithParam<AcceptedCase> {};

// Parsing must succeed, and then each renderer's output is compared with the case's string.
TEST_P(AcceptedAccelerator, MapsToTheGrabLibraryAndPortalForms) {
    const auto parsed = parse_accelerator(GetParam().text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(keybinder_text(*parsed), GetParam().keybinder);
    EXPECT_EQ(portal_trigger_text(*parsed), GetParam().portal);
}

// "Ctrl++" shows that a final "+" after a separator is the plus key rather than an empty part,
// unlike "Ctrl+Alt+" in the refused table.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedAccelerator,
    testing::Values(AcceptedCase{"CommandOrControl+Alt+Space", "<Ctrl><Alt>space",
                                 "CTRL+ALT+space"},
                    AcceptedCase{"Control+Shift+P", "<Ctrl><Shift>p", "CTRL+SHIFT+p"},
                    AcceptedCase{"Alt+F9", "<Alt>F9", "ALT+F9"},
                    // Case and spaces around the parts do not matter.
                    AcceptedCase{"ctrl + alt + SPACE", "<Ctrl><Alt>space", "CTRL+ALT+space"},
                    // The modifier order is normalised, so equal shortcuts compare equal.
                    AcceptedCase{"Shift+CmdOrCtrl+p", "<Ctrl><Shift>p", "CTRL+SHIFT+p"},
                    AcceptedCase{"Super+Alt+7", "<Alt><Super>7", "ALT+LOGO+7"},
                    AcceptedCase{"Ctrl++", "<Ctrl>plus", "CTRL+plus"},
                    AcceptedCase{"Ctrl+Plus", "<Ctrl>plus", "CTRL+plus"},
                    AcceptedCase{"Alt+PageDown", "<Alt>Page_Down", "ALT+Page_Down"},
                    AcceptedCase{"Control+ArrowLeft", "<Ctrl>Left", "CTRL+Left"},
                    AcceptedCase{"Ctrl+Alt+Enter", "<Ctrl><Alt>Return", "CTRL+ALT+Return"},
                    // Keys that type nothing may stand alone or with Shift only.
                    AcceptedCase{"F24", "F24", "F24"},
                    AcceptedCase{"Shift+F1", "<Shift>F1", "SHIFT+F1"},
                    AcceptedCase{"Ctrl+Alt+F13", "<Ctrl><Alt>F13", "CTRL+ALT+F13"},
                    AcceptedCase{"MediaPlayPause", "XF86AudioPlay", "XF86AudioPlay"}));

// One refused input and the fragment its error must contain.
struct RefusedCase {
    const char* text;
    const char* reason;  // a part of the error text that names the fault
};

class RefusedAccelerator : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAccelerator, FailsWithAReason) {
    const auto parsed = parse_accelerator(GetParam().text);
    // Only a substring of the error is required, so the rest of the wording may change without
    // breaking the test.
    ASSERT_FALSE(parsed.has_value()) << keybinder_text(*parsed);
    EXPECT_NE(parsed.error().message.find(GetParam().reason), std::string::npos)
        << parsed.error().message;
}

// Refusals cover blank text, a missing or empty key part, a repeated modifier where an alias
// counts as the same one, two keys, unknown names including F keys outside 1 to 24, and printable
// keys alone or with only Shift.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedAccelerator,
    testing::Values(RefusedCase{"", "vacío"}, RefusedCase{"   ", "vacío"},
                    RefusedCase{"Ctrl+Alt", "no tiene tecla"},
                    RefusedCase{"Ctrl+Alt+", "parte vacía"},
                    RefusedCase{"Ctrl+Ctrl+P", "dos veces"},
                    RefusedCase{"CommandOrControl+Control+P", "dos veces"},
                    RefusedCase{"Ctrl+P+Q", "más de una tecla"},
                    RefusedCase{"Ctrl+Hyper", "no es una tecla conocida"},
                    RefusedCase{"Ctrl+F25", "no es una tecla conocida"},
                    RefusedCase{"Ctrl+F0", "no es una tecla conocida"},
                    RefusedCase{"Ctrl+Alt+Num5", "no es una tecla conocida"},
                    RefusedCase{"Ctrl+ñ", "no es una tecla conocida"},
                    // Grabbing these would take the key away from typing everywhere.
                    RefusedCase{"Space", "necesita Ctrl"}, RefusedCase{"Shift+A", "necesita Ctrl"},
                    RefusedCase{"P", "necesita Ctrl"},
                    // The X server keeps these for switching virtual terminals.
                    RefusedCase{"Ctrl+Alt+F1", "reservado"},
                    RefusedCase{"Control+Shift+Alt+F12", "reservado"}));

}  // namespace
}  // namespace quillmet::shell
