/*
 * Shows each script dialog of a view as a message box without blocking the event loop. The handler
 * builds the box, adds an entry field for prompts, and parks the engine's dialog, with a reference
 * taken, on the box. The box's response writes the answer onto the dialog and destroys the box.
 * Destroying the box frees the parked record, and its destructor closes the dialog, so the page
 * gets an answer on either path.
 */
#include "shell/gtk/script_dialogs.hpp"

#include <string>

#include "shell/gtk/message_box.hpp"
#include "shell/shell_texts.hpp"

namespace quillmet::shell::gtk {
namespace {

// The engine's dialog, kept until the box is answered.
struct PendingScriptDialog {
    WebKitScriptDialog* dialog = nullptr;
    GtkEntry* entry = nullptr;  // the prompt's field, or null
    MessageButtons buttons = MessageButtons::ok;

    // Runs when the box's data is freed, whether or not the box was answered, and drops the
    // reference taken in on_script_dialog.
    ~PendingScriptDialog() {
        // Closing answers the page; a box destroyed unanswered (its window
        // gone) answers as cancelled.
        webkit_script_dialog_close(dialog);
        webkit_script_dialog_unref(dialog);
    }
};

void delete_pending(gpointer data) { delete static_cast<PendingScriptDialog*>(data); }

void on_response(GtkDialog* box, gint response, gpointer data) {
    auto* pending = static_cast<PendingScriptDialog*>(data);
    const bool positive = is_positive_answer(pending->buttons, response);
    // Alerts need no answer; confirms take the yes or no, and prompts take the field's text.
    switch (webkit_script_dialog_get_dialog_type(pending->dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(pending->dialog, positive);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // Left unset, the prompt answers null, as when cancelled.
            if (positive && pending->entry) {
                webkit_script_dialog_prompt_set_text(pending->dialog,
                                                     gtk_entry_get_text(pending->entry));
            }
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
    }
    // This frees the pending record through delete_pending, which closes the dialog, so pending
    // must not be touched after it.
    gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    const bool informs = type == WEBKIT_SCRIPT_DIALOG_ALERT;
    // Prompts get OK and Cancel, alerts get only OK, and confirms and leave-page questions get Yes
    // and No.
    const MessageButtons buttons = type == WEBKIT_SCRIPT_DIALOG_PROMPT ? MessageButtons::ok_cancel
                                   : informs                           ? MessageButtons::ok
                                                                       : MessageButtons::yes_no;
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    const char* message = webkit_script_dialog_get_message(dialog);
    GtkWidget* box =
        new_message_box(parent, informs ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, buttons,
                        shell_texts().message_dialog_title, message ? message : "");

    // The extra reference keeps the dialog alive after this handler returns.
    auto* pending = new PendingScriptDialog{webkit_script_dialog_ref(dialog), nullptr, buttons};
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        GtkWidget* entry = gtk_entry_new();
        const char* initial = webkit_script_dialog_prompt_get_default_text(dialog);
        gtk_entry_set_text(GTK_ENTRY(entry), initial ? initial : "");
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        // With this default, Enter in the field answers OK.
        gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
        GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
        gtk_container_add(GTK_CONTAINER(area), entry);
        gtk_widget_show(entry);
        pending->entry = GTK_ENTRY(entry);
    }
    // The box owns the record, which is deleted whenever the box is destroyed, by an answer or
    // along with its window.
    g_object_set_data_full(G_OBJECT(box), "shell-pending-script-dialog", pending, delete_pending);
    g_signal_connect(box, "response", G_CALLBACK(on_response), pending);
    gtk_window_present(GTK_WINDOW(box));
    // TRUE tells the engine the dialog is handled, so it shows none of its own; the answer arrives
    // later through the close.
    return TRUE;
}

}  // namespace

void show_script_dialogs_as_message_boxes(WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace quillmet::shell::gtk
