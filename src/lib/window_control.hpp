#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "lib/host_state.hpp"
#include "lib/window_bounds.hpp"

namespace quillmet {

inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view mini_window_label = "mini";

// `minimizeToTray` / `closeToTray` through the storage load: true unless the
// stored value is JSON false; true as well while no storage is registered.
bool tray_setting_enabled(HostState& state, TraySetting setting);

// Hides the calling window, or minimizes it when `minimizeToTray` is false
// or no panel shows the tray (the mini window, which has no task-bar button,
// then gives way to the main window, minimized).
Result<void> minimize_window(HostState& state, std::string_view label);
// The same with the setting already read (on the disk thread, in order with
// the saves: a minimize after a save of the setting obeys the save).
Result<void> minimize_window(HostState& state, std::string_view label, bool minimize_to_tray);
// Restores a maximized window, maximizes any other.
Result<void> toggle_maximize_window(HostState& state, std::string_view label);
// Posts a close request; the window-event handler decides it later.
Result<void> close_window(HostState& state, std::string_view label);
// With a counting title the host shows that one and keeps its clock moving;
// `title` is then the page's own reading, which may be a few seconds old.
Result<void> set_window_title(HostState& state, std::string_view label, std::string_view title,
                              const std::optional<CountingTitle>& counting);

// Switches to mini mode (mini shown, main hidden) or back, by `enabled` or,
// without it, on unless called from the mini window. Answers the mode now in
// force. It goes to the target whatever the windows show. Mini's bounds are
// saved on the way in (written on the disk thread).
Result<bool> toggle_mini_mode(HostState& state, std::string_view caller_label,
                              std::optional<bool> enabled);

// Hides mini, then unminimizes, shows and focuses main; ignores every error.
void show_main_window(HostState& state);

enum class WindowEventKind { moved, resized, close_requested, focused, unfocused, other };

// One event of a window, as the desktop layer reports it; configure events
// carry the geometry they report (outer, physical pixels).
struct WindowEvent {
    WindowEventKind kind = WindowEventKind::other;
    std::optional<WindowPosition> position;
    std::optional<WindowSize> size;
};

enum class CloseResponse { allow, prevent };

// Saves bounds on every move and resize (mini kept on screen first), turns a
// close of mini into showing main, and a close of main into hiding it to the
// tray, or into ending the program when `closeToTray` is false or no panel
// shows the tray. The bounds are written and the setting is read on the disk
// thread, in order with the saves; the close of main is then carried out on
// the main thread, and the answer is `prevent` at once. For events other than a close request the
// answer is `allow` and means nothing.
CloseResponse handle_window_event(HostState& state, std::string_view label,
                                  const WindowEvent& event);

}  // namespace quillmet
