#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillmet::shell {

// Modifier keys of a global shortcut, as bits.
enum AcceleratorModifier : unsigned {
    modifier_control = 1u << 0,
    modifier_alt = 1u << 1,
    modifier_shift = 1u << 2,
    modifier_super = 1u << 3,
};

// A shortcut read from the page's text: modifiers and one key, the key as an
// X keysym name ("space", "p", "F9", "plus").
struct Accelerator {
    unsigned modifiers = 0;
    std::string key;
    bool operator==(const Accelerator&) const = default;
};

// Reads texts such as "CommandOrControl+Alt+Space", "Control+Shift+P" or
// "Alt+F9": modifier names and one key name joined by "+", case-insensitive,
// spaces around the parts ignored. "CommandOrControl" means Ctrl here. A key
// that would type text (letters, digits, space, punctuation) needs a modifier
// other than Shift, so a shortcut never swallows ordinary typing.
Result<Accelerator> parse_accelerator(std::string_view text);

// The form the X key-grab library reads: "<Ctrl><Alt>space". The order of the
// modifiers is fixed, so equal accelerators give equal texts.
std::string keybinder_text(const Accelerator& accelerator);

// The form a desktop's shortcuts portal reads as a preferred trigger:
// "CTRL+ALT+space", modifiers in the same fixed order.
std::string portal_trigger_text(const Accelerator& accelerator);

}  // namespace quillmet::shell
