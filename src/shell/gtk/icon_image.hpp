#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/app_context.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {

// The program's icon decoded from its PNG bytes; empty when there are none or
// they do not decode, which only leaves the program without an icon.
GObjectPtr<GdkPixbuf> decode_icon(const WindowIcon& icon);

}  // namespace quillmet::shell::gtk
