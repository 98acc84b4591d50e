#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "lib/counting_title.hpp"

namespace quillmet {

// All geometry here is in physical pixels of the virtual screen: the units of
// the saved bounds and of the monitors' work areas.
struct WindowPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const WindowPosition&) const = default;
};

struct WindowSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The part of a monitor that panels and docks leave free.
struct WorkArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WorkArea&) const = default;
};

struct MonitorInfo {
    std::string name;
    WorkArea work_area;
    double scale_factor = 1.0;
};

// What the program's logic needs of the desktop: windows by label and the
// application itself. The desktop layer implements it; every call happens on
// the main thread, where each operation takes effect before it returns (as
// far as the window manager lets it), except `request_close`, which only posts.
// Failures carry the shell's own message, passed to the page unchanged.
//
// Units are physical pixels throughout: a toolkit that works in logical
// pixels multiplies by the window's scale factor on the way out and divides
// on the way in, work areas included. Positions and sizes are those of the
// outer frame. An implementation may answer a query with what it last asked
// the window manager for; the logic copes with either (see GeometryRequests).
class HostServices {
  public:
    virtual ~HostServices() = default;

    // Whether a window with this label exists (has not been destroyed).
    virtual bool has_window(std::string_view label) const = 0;

    virtual Result<void> show(std::string_view label) = 0;
    virtual Result<void> hide(std::string_view label) = 0;
    virtual Result<void> minimize(std::string_view label) = 0;
    virtual Result<void> unminimize(std::string_view label) = 0;
    virtual Result<void> focus(std::string_view label) = 0;
    virtual Result<void> maximize(std::string_view label) = 0;
    virtual Result<void> unmaximize(std::string_view label) = 0;

    virtual Result<bool> is_maximized(std::string_view label) = 0;
    virtual Result<bool> is_minimized(std::string_view label) = 0;
    virtual Result<bool> is_visible(std::string_view label) = 0;

    // A fixed title; it ends any counting title of the window.
    virtual Result<void> set_title(std::string_view label, std::string_view title) = 0;
    // Shows the counting title as it reads now and moves its clock on each
    // second until another title is set or a countdown reaches 00:00.
    virtual Result<void> set_counting_title(std::string_view label, const CountingTitle& title) = 0;

    // Outer frame of the window, decorations included.
    virtual Result<WindowPosition> outer_position(std::string_view label) = 0;
    virtual Result<WindowSize> outer_size(std::string_view label) = 0;
    virtual Result<void> set_position(std::string_view label, WindowPosition position) = 0;
    virtual Result<void> set_size(std::string_view label, WindowSize size) = 0;
    virtual Result<void> set_minimum_size(std::string_view label, WindowSize size) = 0;

    // Starts moving the window with the pointer, from the last primary-button
    // press on its view, as a press on a system title bar would.
    virtual Result<void> start_dragging(std::string_view label) = 0;

    // Posts a close request to the event loop and returns at once; the
    // request later reaches `handle_window_event` as `close_requested`.
    virtual Result<void> request_close(std::string_view label) = 0;

    // Monitors as seen from the window, each with its work area, in the
    // desktop's order (the primary monitor need not be first).
    virtual Result<std::vector<MonitorInfo>> monitors(std::string_view label) = 0;

    // Ends the event loop; the process then exits with this code.
    virtual void exit_app(int exit_code) = 0;

    // Sends a named event with its payload to every window that listens.
    virtual Result<void> emit_to_all(std::string_view event, const nlohmann::json& payload) = 0;
    // The same for an event that tells a state: a page that starts listening
    // later gets the latest payload at once.
    virtual Result<void> emit_state_to_all(std::string_view event,
                                           const nlohmann::json& payload) = 0;
};

}  // namespace quillmet
