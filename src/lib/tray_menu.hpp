#pragma once

#include <span>
#include <string_view>

#include "lib/host_state.hpp"
#include "shell/result.hpp"

namespace quillmet {

struct TrayMenuEntry {
    std::string_view id;
    std::string_view text;
};

// What the tray shows: one level of enabled entries, no separators, no
// accelerators, no icons; the image is the application icon.
struct TrayModel {
    std::string_view title;
    std::string_view tooltip;
    std::span<const TrayMenuEntry> entries;
};

inline constexpr std::string_view tray_open_id = "open";
inline constexpr std::string_view tray_quit_id = "quit";

TrayModel tray_model();

// The desktop layer's tray: builds and shows the icon with the model's menu,
// and reports menu choices and icon events to the handlers below.
class TrayHost {
  public:
    virtual ~TrayHost() = default;
    virtual Result<void> create_tray(const TrayModel& model) = 0;
    // Whether a panel shows the icon now. Where none does, a window sent "to
    // the tray" could not be brought back, so the host minimizes it instead.
    virtual bool is_shown() const { return true; }
};

Result<void> create_tray(TrayHost& tray);

// "open" brings back the main window; "quit" ends the program with 0; any
// other id (compared byte for byte) does nothing.
void handle_tray_menu_event(HostState& state, std::string_view id);

// A primary click on the icon (activation) shows the main window; the menu
// opens on the secondary click by itself; nothing else acts.
enum class TrayIconEvent { activate, secondary_activate, context_menu, scroll };
void handle_tray_icon_event(HostState& state, TrayIconEvent event);

}  // namespace quillmet
