#pragma once

#include <gtk/gtk.h>

#include <string_view>

namespace quillmet::shell::gtk {

// Which answers a message box offers.
enum class MessageButtons { ok, yes_no, ok_cancel };

// A message box modal to `parent` in the program's words: its title, and
// buttons labelled from the shell's texts (the toolkit's own labels follow
// the system's language, which need not be the program's). A screen reader
// names it by its title, not by the toolkit's word for its kind. The
// negative answer comes first and has the focus, so Return never confirms
// by accident. The caller shows it and destroys it; the responses are
// GTK_RESPONSE_YES / _NO for a question, _OK / _CANCEL otherwise.
GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, MessageButtons buttons,
                           std::string_view title, std::string_view message);

// Whether `response` of a box with `buttons` is the positive answer; closing
// a box that only informs counts as having read it.
bool is_positive_answer(MessageButtons buttons, int response);

}  // namespace quillmet::shell::gtk
