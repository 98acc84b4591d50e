/*
 * Builds the tray icon's model with its two-entry menu, reports the tray's shown state to the
 * pages, and routes tray menu choices and icon activations to the window controls, which show the
 * main window or end the program.
 */
#include "lib/tray_menu.hpp"

#include <array>

#include "config/app_config.hpp"
#include "lib/window_control.hpp"

namespace quillmet {
namespace {

// The array order is the menu's order; each entry's id is what handle_tray_menu_event later
// receives.
constexpr std::array<TrayMenuEntry, 2> tray_entries = {
    TrayMenuEntry{tray_open_id, "Abrir Quillmet"},
    TrayMenuEntry{tray_quit_id, "Salir"},
};

}  // namespace

TrayModel tray_model() {
    return TrayModel{
        .id = config::app_identity().executable_name,
        .title = "Quillmet",
        .tooltip = "Quillmet - Temporizadores & Productividad",
        .entries = tray_entries,
        .icon_name = config::app_identity().identifier,
    };
}

Result<void> create_tray(TrayHost& tray) { return tray.create_tray(tray_model()); }

bool tray_is_shown(const HostState& state) { return !state.tray || state.tray->is_shown(); }

// The emit's result is dropped: a page that misses the event has no retry here.
void tell_tray_shown(HostState& state) {
    (void)state.host.emit_state_to_all(tray_shown_event, nlohmann::json(tray_is_shown(state)));
}

void handle_tray_menu_event(HostState& state, std::string_view id) {
    if (id == tray_open_id) {
        show_main_window(state);
    } else if (id == tray_quit_id) {
        request_exit(state, 0);
    }
}

void handle_tray_icon_event(HostState& state, TrayIconEvent event) {
    if (event == TrayIconEvent::activate) {
        show_main_window(state);
    }
}

}  // namespace quillmet
