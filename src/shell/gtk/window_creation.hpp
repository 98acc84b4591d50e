#pragma once

#include "shell/app_context.hpp"

// What every window shares, set once before the first one is made. The
// windows and their views themselves are made by DesktopShell::create_window
// and create_view (window_creation.cpp).
namespace quillmet::shell::gtk {

// The icon of every window; a missing or broken one leaves them without.
void set_default_icon(const WindowIcon& icon);

}  // namespace quillmet::shell::gtk
