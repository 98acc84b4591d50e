#pragma once

#include <string_view>

#include <gtk/gtk.h>

namespace quillmet::shell::gtk {

// Screen readers present a notification's appearance, where some of them
// ignore what a web page's live region adds. Each web window therefore holds,
// beside its view, a label that is never drawn and never takes the focus,
// whose accessible role is a notification; telling a text raises its showing
// state on the accessibility bus, so a screen reader speaks it.

// Puts `view` into `window` with the window's announcer beside it, and
// answers the announcer (owned by the window).
GtkLabel* add_view_with_announcer(GtkWindow* window, GtkWidget* view);

// The web view that `add_view_with_announcer` put into `window`, or null.
GtkWidget* web_view_of(GtkWindow* window);

// Tells `text` through the announcer. The same text told twice is raised
// twice: each call is a new notification.
void announce(GtkLabel* announcer, std::string_view text);

}  // namespace quillmet::shell::gtk
