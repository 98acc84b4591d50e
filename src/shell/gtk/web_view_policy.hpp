#pragma once

#include <webkit2/webkit2.h>

namespace quillmet::shell::gtk {

// Keeps a view on the application's own page: navigation to any other
// address (a link, a dropped file, a script) and every new-window request
// are refused, permission requests of the engine are denied (the host offers
// its own notifications), the browser's navigation entries are left out of
// the context menu, and a crashed web process gets the page loaded again.
void apply_view_policy(WebKitWebView* view);

}  // namespace quillmet::shell::gtk
