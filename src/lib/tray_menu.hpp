#pragma once

#include <span>
#include <string_view>

#include "base/result.hpp"
#include "lib/host_state.hpp"
#include "shell/tray.hpp"

namespace quillmet {

using shell::TrayIconEvent;
using shell::TrayMenuEntry;
using shell::TrayModel;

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
void handle_tray_icon_event(HostState& state, TrayIconEvent event);

}  // namespace quillmet
