#pragma once

#include <webkit2/webkit2.h>

#include "shell/app_context.hpp"

namespace quillmet::shell::gtk {

// Keeps a view on the application's own page: navigation to any other
// address (a link, a dropped file, a script) and every new-window request
// are refused, permission requests of the engine are denied (the host offers
// its own notifications), the browser's navigation entries are left out of
// the context menu, a crashed web process gets the page loaded again, and
// the page's alerts and questions are the shell's own message boxes.
// `context` outlives the view.
void apply_view_policy(WebKitWebView* view, const AppContext& context);

}  // namespace quillmet::shell::gtk
