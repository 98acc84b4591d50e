#pragma once

#include <webkit2/webkit2.h>

#include "lib/gtk/gtk_host_services.hpp"

// The events of a watched window: moves and resizes (read again once the
// notices stop), maximize answers, focus, its page loading anew, its end.
namespace quillmet::gtk {

// Connects the window's handlers, and the view's when there is one.
void watch_window(GtkHostServices::Watched& watched, WebKitWebView* view);
// Disconnects them and stops what is due; for a window GTK has not destroyed.
void stop_watching(GtkHostServices::Watched& watched);

}  // namespace quillmet::gtk
