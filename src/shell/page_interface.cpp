/*
 * Checks the page names from a PageInterface before they are used. The scheme is tested with
 * is_scheme_name. Five names written into scripts are tested with is_script_name, in a fixed
 * order, and the first failure is returned with the field's description.
 */
#include "shell/page_interface.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace quillmet::shell {
namespace {

// Only ASCII ranges count, so any byte from 0x80 up fails every test here.
bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower_letter(c) || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_scheme_name(std::string_view name) {
    if (name.empty() || !is_lower_letter(name.front())) return false;
    // "quill-app" and "web+x" pass, while "Quill" and "1app" fail on their first character.
    return std::ranges::all_of(name, [](char c) {
        return is_lower_letter(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
    });
}

bool is_script_name(std::string_view name) {
    const auto starts = [](char c) { return is_letter(c) || c == '_' || c == '$'; };
    if (name.empty() || !starts(name.front())) return false;
    // "$handler_2" passes, while "2nd" and "my-name" fail.
    return std::ranges::all_of(name, [&](char c) { return starts(c) || is_digit(c); });
}

}  // namespace

Result<void> check_page_interface(const PageInterface& page) {
    if (!is_scheme_name(page.scheme)) {
        return fail("the page scheme `" + std::string(page.scheme) + "` is no lower-case scheme");
    }
    // This order decides which field the error names when several names are bad.
    const std::pair<std::string_view, std::string_view> names[] = {
        {"message handler", page.message_handler},
        {"event function", page.event_function},
        {"window label global", page.window_label_global},
        {"compositing global", page.composited_global},
        {"software rendering global", page.software_rendering_global},
    };
    for (const auto& [what, name] : names) {
        if (!is_script_name(name)) {
            return fail("the page's " + std::string(what) + " `" + std::string(name) +
                        "` is no script name");
        }
    }
    return {};
}

}  // namespace quillmet::shell
