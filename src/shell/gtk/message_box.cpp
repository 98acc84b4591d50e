/*
 * Builds modal message boxes whose title, accessible name and button labels come from the program
 * rather than the toolkit, and reads their answers back as positive or not. new_message_box
 * creates the dialog with no toolkit buttons and then adds its own, and is_positive_answer
 * interprets the response the caller gets after showing that same dialog.
 */
#include "shell/gtk/message_box.hpp"

#include <string>

#include "shell/shell_texts.hpp"

namespace quillmet::shell::gtk {

GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, MessageButtons buttons,
                           std::string_view title, std::string_view message) {
    // The text is shown as it is: "%s" keeps it from being read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_NONE, "%s", std::string(message).c_str());
    const ShellTexts& texts = shell_texts();
    GtkDialog* box = GTK_DIALOG(dialog);
    // In the two-button cases the negative button is added before the positive one, so it comes
    // first in the row.
    switch (buttons) {
        case MessageButtons::ok:
            gtk_dialog_add_button(box, std::string(texts.dialog_ok).c_str(), GTK_RESPONSE_OK);
            break;
        case MessageButtons::yes_no:
            gtk_dialog_add_button(box, std::string(texts.dialog_no).c_str(), GTK_RESPONSE_NO);
            gtk_dialog_add_button(box, std::string(texts.dialog_yes).c_str(), GTK_RESPONSE_YES);
            break;
        case MessageButtons::ok_cancel:
            gtk_dialog_add_button(box, std::string(texts.dialog_cancel).c_str(),
                                  GTK_RESPONSE_CANCEL);
            gtk_dialog_add_button(box, std::string(texts.dialog_ok).c_str(), GTK_RESPONSE_OK);
            break;
    }
    // One null-terminated copy of the title serves both the window title and the accessible name.
    const std::string title_text(title);
    gtk_window_set_title(GTK_WINDOW(dialog), title_text.c_str());
    // The toolkit names the box after its kind ("Warning"), in its own language.
    if (AtkObject* accessible = gtk_widget_get_accessible(dialog)) {
        atk_object_set_name(accessible, title_text.c_str());
    }
    return dialog;
}

bool is_positive_answer(MessageButtons buttons, int response) {
    switch (buttons) {
        case MessageButtons::yes_no:
            return response == GTK_RESPONSE_YES;
        case MessageButtons::ok_cancel:
            return response == GTK_RESPONSE_OK;
        case MessageButtons::ok:
            break;
    }
    // Only a box with just OK gets here: dismissing it through the window manager or a close
    // response also counts as read. For example, GTK_RESPONSE_DELETE_EVENT is true for ok but
    // false for yes_no.
    return response == GTK_RESPONSE_OK || response == GTK_RESPONSE_CLOSE ||
           response == GTK_RESPONSE_DELETE_EVENT;
}

}  // namespace quillmet::shell::gtk
