#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "lib/host_services.hpp"

namespace quillmet {

// a + b held to the signed 32-bit range instead of wrapping.
std::int32_t saturating_add(std::int32_t a, std::int64_t b);

// Left and top edges belong to the area, right and bottom edges do not; the
// edges are computed with saturating sums.
bool work_area_contains(const WorkArea& area, std::int32_t x, std::int32_t y);

// Index of the first monitor whose work area holds the point.
std::optional<std::size_t> monitor_at_point(std::span<const MonitorInfo> monitors, std::int32_t x,
                                            std::int32_t y);

struct Placement {
    WindowPosition position;
    WindowSize size;
    bool operator==(const Placement&) const = default;
};

// Where a window must go to lie wholly inside the work area: shrunk to fit
// (never below 1), then moved inside. An axis whose work-area extent is 0 or
// beyond the signed 32-bit range cannot hold a window; that axis is left as
// it is rather than pushed outside the area.
Placement place_inside(const WorkArea& area, const Placement& window);

// What the host has asked the window manager for and not yet seen answered.
// Under X11 a move or resize is applied after the call returns, and the
// events in between still report the old geometry; acting on them would ask
// again and again. A request is answered by the first configure event that
// reports the asked geometry, and forgotten after a few events that do not,
// in case the window manager chose another geometry of its own.
class GeometryRequests {
  public:
    // Adds to what is pending for the window (a new position or size
    // replaces the one asked before).
    void record(std::string_view label, std::optional<WindowPosition> position,
                std::optional<WindowSize> size);
    // Feeds a configure event (moved or resized) of the window.
    void observe(std::string_view label, std::optional<WindowPosition> position,
                 std::optional<WindowSize> size);
    void clear(std::string_view label);
    bool has_pending(std::string_view label) const;
    // The window as it will be once the pending request is applied: the
    // queried placement with what was asked put in its place.
    Placement expected(std::string_view label, const Placement& queried) const;

    static constexpr int unanswered_event_limit = 4;

  private:
    struct Pending {
        std::optional<WindowPosition> position;
        std::optional<WindowSize> size;
        int unanswered_events = 0;
    };
    std::map<std::string, Pending, std::less<>> m_pending;
};

// Shrinks and moves the window into the work area of the monitor that holds
// its top-left corner, or of the first monitor. Size is set before position,
// each only when it changes. With `requests`, the window is judged by what was
// last asked of it while that is unanswered, so nothing is asked twice.
Result<void> keep_window_on_screen(HostServices& host, std::string_view label,
                                   GeometryRequests* requests = nullptr);

}  // namespace quillmet
