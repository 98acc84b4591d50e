#pragma once

#include <webkit2/webkit2.h>

namespace quillmet::shell::gtk {

// The page's own alerts, questions and prompts (`alert`, `confirm`,
// `prompt`, the question before leaving) shown as the shell's message
// boxes: titled with the program's title and with buttons in its words,
// where the engine's would follow the system's language. Each waits for its
// answer without holding the event loop.
void show_script_dialogs_as_message_boxes(WebKitWebView* view);

}  // namespace quillmet::shell::gtk
