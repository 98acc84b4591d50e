#include "lib/gtk/window_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmet::gtk {

int scale_of(GtkWindow* window) {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// Logical to physical, held to the 32-bit ranges of the program's geometry.
std::int32_t to_physical(int logical, int scale) {
    const long long value = static_cast<long long>(logical) * scale;
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t to_physical_extent(int logical, int scale) {
    return static_cast<std::uint32_t>(std::max(0LL, static_cast<long long>(logical) * scale));
}

// Physical to logical: positions round down, so a window asked to stand at
// the edge of a work area does not land one pixel outside it; extents round
// up, so a window is never smaller than asked. GTK takes `int` values.
int to_logical(std::int32_t physical, int scale) {
    return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

int to_logical_extent(std::uint32_t physical, int scale) {
    const unsigned long long logical =
        (static_cast<unsigned long long>(physical) + static_cast<unsigned>(scale) - 1) /
        static_cast<unsigned>(scale);
    return static_cast<int>(
        std::clamp<unsigned long long>(logical, 1, std::numeric_limits<std::int32_t>::max() / 2));
}

bool is_mapped(GtkWindow* window) {
    return gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_widget_get_window(GTK_WIDGET(window));
}

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

// The outer frame in logical pixels: the window manager's frame extents
// while mapped; otherwise what GTK will ask for at the next map, with the
// position kept at hiding in place of the one GTK would choose anew.
GdkRectangle outer_frame(const GtkHostServices::Watched& watched) {
    GdkRectangle frame{};
    GtkWindow* window = watched.window;
    if (is_mapped(window)) {
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
        // Just after a window is mapped, before the X server's first
        // configure notice for it is handled (a busy machine widens that
        // moment), GDK still holds the 1 by 1 size and the place a new X
        // window starts with and builds the frame from them. Saved, that
        // would bring the window back as a dot; the size and place GTK asked
        // for are what the notice will confirm.
        if (frame.width > 1 && frame.height > 1) return frame;
        frame = GdkRectangle{};
    }
    gtk_window_get_position(window, &frame.x, &frame.y);
    if (watched.hidden_position) {
        frame.x = watched.hidden_position->first;
        frame.y = watched.hidden_position->second;
    }
    gtk_window_get_size(window, &frame.width, &frame.height);
    return frame;
}

FrameMargins frame_margins(GtkWindow* window) {
    FrameMargins margins;
    if (!gtk_window_get_decorated(window) || !is_mapped(window)) return margins;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
    margins.left = std::max(0, origin_x - frame.x);
    margins.top = std::max(0, origin_y - frame.y);
    margins.width = std::max(0, frame.width - gdk_window_get_width(gdk_window));
    margins.height = std::max(0, frame.height - gdk_window_get_height(gdk_window));
    return margins;
}

}  // namespace quillmet::gtk
