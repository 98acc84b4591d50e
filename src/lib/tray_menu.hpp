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

// Tells the pages whether a panel shows the tray icon (payload: a bool),
// each time that changes and to every page that starts listening later.
inline constexpr std::string_view tray_shown_event = "quillmet:tray-shown";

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
    // the tray" could not be brought back: minimizing minimizes, and closing
    // the main window ends the program, since no tray menu could.
    virtual bool is_shown() const { return true; }
};

// Whether the windows may go "to the tray": a tray that a panel shows, or a
// set-up that has none to ask (before setup, and in tests).
bool tray_is_shown(const HostState& state);

// Tells the pages the tray's state (`tray_shown_event`); setup calls it once
// the tray exists, the tray each time a panel comes or goes.
void tell_tray_shown(HostState& state);

Result<void> create_tray(TrayHost& tray);

// "open" brings back the main window; "quit" ends the program with 0; any
// other id (compared byte for byte) does nothing.
void handle_tray_menu_event(HostState& state, std::string_view id);

// A primary click on the icon (activation) shows the main window; the menu
// opens on the secondary click by itself; nothing else acts.
void handle_tray_icon_event(HostState& state, TrayIconEvent event);

}  // namespace quillmet
