#pragma once

#include <string_view>

#include <gtk/gtk.h>

#include "lib/gtk/gtk_host_services.hpp"

// A window's title, and the counting title whose clock the host moves on
// while the page sleeps.
namespace quillmet::gtk {

void show_title(GtkWindow* window, std::string_view title);
void stop_counting_title(GtkHostServices::Watched& watched);
// Shows the clock as it reads now and wakes again just after its next change,
// read from the wall clock each time: a late wake-up (a busy loop, a machine
// that slept) shows the right time at once and drifts nothing.
void advance_counting_title(GtkHostServices::Watched& watched);

}  // namespace quillmet::gtk
