#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "lib/gtk/gtk_host_services.hpp"

// Window geometry over GTK: the program's physical pixels and GTK's logical
// ones, and the outer frame the window manager draws around a window.
namespace quillmet::gtk {

int scale_of(GtkWindow* window);

// Logical to physical, held to the 32-bit ranges of the program's geometry.
std::int32_t to_physical(int logical, int scale);
std::uint32_t to_physical_extent(int logical, int scale);

// Physical to logical: positions round down, so a window asked to stand at
// the edge of a work area does not land one pixel outside it; extents round
// up, so a window is never smaller than asked. GTK takes `int` values.
int to_logical(std::int32_t physical, int scale);
int to_logical_extent(std::uint32_t physical, int scale);

bool is_mapped(GtkWindow* window);
GdkWindowState window_state(GtkWindow* window);

// The outer frame in logical pixels: the window manager's frame extents
// while mapped; otherwise what GTK will ask for at the next map, with the
// position kept at hiding in place of the one GTK would choose anew.
GdkRectangle outer_frame(const GtkHostServices::Watched& watched);

// How far the window manager's frame reaches beyond the window itself, in
// logical pixels: left and top, and the extra width and height. Frameless
// windows have none, and are spared the round trips of asking.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
FrameMargins frame_margins(GtkWindow* window);

}  // namespace quillmet::gtk
