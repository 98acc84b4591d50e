/*
 * Keeps windows inside a monitor's work area, using 32-bit coordinates that are clamped instead of
 * wrapping. place_inside fits each axis on its own through place_axis, shrinking the extent first
 * and then clamping the position. GeometryRequests remembers, per window label, the position and
 * size last asked of the window manager until a configure event reports them or too many events do
 * not. keep_window_on_screen ties these together: it reads the window, puts any pending request in
 * place of the read values, computes the target and records what it asks for, so a call made
 * during the window manager's delay does not ask again.
 */
#include "lib/screen_placement.hpp"

#include <algorithm>
#include <limits>

namespace quillmet {
namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

// Caps a width or height at the int32 maximum before it is added to an edge.
std::int64_t as_signed_extent(std::uint32_t extent) {
    return std::min<std::int64_t>(extent, int32_max);
}

struct Axis {
    std::int32_t position;
    std::uint32_t extent;
};

// The guard also keeps the int64 arithmetic below within range. For the clamp, area_start <= last
// always holds, because extent never exceeds area_extent. Example: area 0..1920 and a window at
// 1800 with width 400 give extent 400 and last = 1520, so the window moves to 1520. A width of
// 2500 shrinks to 1920, last = 0 and the position becomes 0.
Axis place_axis(std::int32_t area_start, std::uint32_t area_extent, Axis window) {
    if (area_extent == 0 || area_extent > int32_max) {
        return window;
    }
    std::uint32_t extent = std::min(window.extent, area_extent);
    // A zero-sized window is given extent 1, so it still occupies a point inside the area.
    if (extent == 0) {
        extent = 1;
    }
    std::int32_t last = saturating_add(area_start, std::int64_t{area_extent} - extent);
    std::int32_t position = std::clamp(window.position, area_start, last);
    return {position, extent};
}

}  // namespace

// The sum is taken in 64 bits, so it cannot overflow before the clamp. For example, 2147483000 +
// 1000 gives 2147483647.
std::int32_t saturating_add(std::int32_t a, std::int64_t b) {
    std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp(sum, int32_min, int32_max));
}

bool work_area_contains(const WorkArea& area, std::int32_t x, std::int32_t y) {
    std::int32_t right = saturating_add(area.x, as_signed_extent(area.width));
    std::int32_t bottom = saturating_add(area.y, as_signed_extent(area.height));
    return area.x <= x && x < right && area.y <= y && y < bottom;
}

std::optional<std::size_t> monitor_at_point(std::span<const MonitorInfo> monitors, std::int32_t x,
                                            std::int32_t y) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (work_area_contains(monitors[i].work_area, x, y)) {
            return i;
        }
    }
    return std::nullopt;
}

Placement place_inside(const WorkArea& area, const Placement& window) {
    Axis horizontal = place_axis(area.x, area.width, {window.position.x, window.size.width});
    Axis vertical = place_axis(area.y, area.height, {window.position.y, window.size.height});
    return {{horizontal.position, vertical.position}, {horizontal.extent, vertical.extent}};
}

// A call with neither part makes no entry. A new request restarts the unanswered count, so the
// window manager gets a fresh allowance of events.
void GeometryRequests::record(std::string_view label, std::optional<WindowPosition> position,
                              std::optional<WindowSize> size) {
    if (!position && !size) {
        return;
    }
    auto [found, inserted] = m_pending.try_emplace(std::string(label));
    Pending& pending = found->second;
    if (position) pending.position = position;
    if (size) pending.size = size;
    pending.unanswered_events = 0;
}

void GeometryRequests::observe(std::string_view label, std::optional<WindowPosition> position,
                               std::optional<WindowSize> size) {
    auto found = m_pending.find(label);
    if (found == m_pending.end()) {
        return;
    }
    Pending& pending = found->second;
    bool answered = false;
    // Only an exact match answers a part. An event that matches the size but reports another
    // position clears the size and leaves the position pending.
    if (pending.position && position && *pending.position == *position) {
        pending.position.reset();
        answered = true;
    }
    if (pending.size && size && *pending.size == *size) {
        pending.size.reset();
        answered = true;
    }
    // An event that answers either part does not count toward the limit.
    if (!answered) {
        ++pending.unanswered_events;
    }
    // With a limit of 4, the fourth event in a row that matches nothing drops the whole request.
    if ((!pending.position && !pending.size) ||
        pending.unanswered_events >= unanswered_event_limit) {
        m_pending.erase(found);
    }
}

void GeometryRequests::clear(std::string_view label) {
    auto found = m_pending.find(label);
    if (found != m_pending.end()) {
        m_pending.erase(found);
    }
}

Placement GeometryRequests::expected(std::string_view label, const Placement& queried) const {
    Placement result = queried;
    auto found = m_pending.find(label);
    if (found != m_pending.end()) {
        if (found->second.position) result.position = *found->second.position;
        if (found->second.size) result.size = *found->second.size;
    }
    return result;
}

bool GeometryRequests::has_pending(std::string_view label) const {
    return m_pending.find(label) != m_pending.end();
}

Result<void> keep_window_on_screen(HostServices& host, std::string_view label,
                                   GeometryRequests* requests) {
    auto monitors = host.monitors(label);
    if (!monitors) {
        return std::unexpected(monitors.error());
    }
    // With no monitors reported there is nothing to place against, and the window is left alone.
    if (monitors->empty()) {
        return {};
    }
    auto position = host.outer_position(label);
    if (!position) {
        return std::unexpected(position.error());
    }
    auto size = host.outer_size(label);
    if (!size) {
        return std::unexpected(size.error());
    }
    Placement queried{*position, *size};
    Placement current = queried;
    // Comparing the expected placement with the queried one detects a request that already shows:
    // either nothing is pending or every pending part equals what the window reports.
    if (requests) {
        // The window already stands where it was asked to: nothing pending.
        if (requests->expected(label, queried) == queried) {
            requests->clear(label);
        }
        current = requests->expected(label, queried);
    }
    // A corner outside every work area falls back to the first monitor.
    std::size_t chosen =
        monitor_at_point(*monitors, current.position.x, current.position.y).value_or(0);
    Placement target = place_inside((*monitors)[chosen].work_area, current);
    if (target == current) {
        return {};
    }
    // A part is recorded only after its set call succeeds, so a failed call leaves nothing pending
    // for it.
    if (target.size != current.size) {
        if (auto set = host.set_size(label, target.size); !set) {
            return set;
        }
        if (requests) requests->record(label, std::nullopt, target.size);
    }
    if (target.position != current.position) {
        if (auto set = host.set_position(label, target.position); !set) {
            return set;
        }
        if (requests) requests->record(label, target.position, std::nullopt);
    }
    return {};
}

}  // namespace quillmet
