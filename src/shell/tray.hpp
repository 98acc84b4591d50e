#pragma once

#include <span>
#include <string_view>

namespace quillmet::shell {

struct TrayMenuEntry {
    std::string_view id;
    std::string_view text;
};

// What the tray shows: one level of enabled entries, no separators, no
// accelerators, no icons; the image is the application icon.
struct TrayModel {
    // The item's `Id`: a name of the program that stays the same across
    // runs, by which a panel remembers where the icon goes.
    std::string_view id;
    std::string_view title;
    std::string_view tooltip;
    std::span<const TrayMenuEntry> entries;
    // The application's icon in the desktop's icon theme, named to the
    // panel where the theme has it (an installed program), so the panel
    // draws the size drawn for its height.
    std::string_view icon_name;
};

// What happens to the icon itself; the menu's entries are reported by id.
enum class TrayIconEvent { activate, secondary_activate, context_menu, scroll };

}  // namespace quillmet::shell
