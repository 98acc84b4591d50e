/*
 * Serves the `dialog:*` calls. `handle` checks that the call has a window, then sends the call to
 * `show_message` or `show_chooser`. Each of these reads the JSON arguments, builds a GTK message
 * box or a native file chooser, and moves the call's reply into a heap record. That record is
 * handed to the dialog as signal data, so the call is answered only when the dialog responds. A
 * message record belongs to the dialog's object data and is freed with it; a chooser record is
 * taken over and deleted by the response handler. Chosen paths go to the `record_path` callback
 * before the reply is answered.
 */
#include "shell/gtk/dialog_module.hpp"
#include "shell/shell_texts.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/message_box.hpp"
#include "shell/gtk/module_handles.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {
namespace {

using nlohmann::json;

// Builds the common argument error and returns it as an unexpected value, so it can be returned
// straight from a `Result` function. For example, key "kind" in "dialog:message" gives "invalid
// args `kind` for command `dialog:message`: …".
std::unexpected<Error> invalid(std::string_view command, std::string_view key,
                               std::string_view reason) {
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                "`: " + std::string(reason));
}

// An optional text argument: missing or null is not given.
Result<std::optional<std::string>> optional_text(const json& args, std::string_view command,
                                                 std::string_view key) {
    // Arguments that are not an object (null or an array) count as if every key were missing, so a
    // call with no arguments still gets every default.
    if (!args.is_object()) return std::optional<std::string>{};
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return invalid(command, key, "expected a string");
    return std::optional<std::string>(found->get<std::string>());
}

// Same rules as `optional_text`, for a boolean: a missing key, a null value or a non-object
// argument gives false.
Result<bool> optional_flag(const json& args, std::string_view command, std::string_view key) {
    if (!args.is_object()) return false;
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) return false;
    if (!found->is_boolean()) return invalid(command, key, "expected a boolean");
    return found->get<bool>();
}

// --- message -----------------------------------------------------------

struct PendingMessage {
    // Moved out of the call so that it outlives `show_message`, which returns before the user
    // answers.
    ModuleReply reply;
    // Kept so the response id can be read: `is_positive_answer` is given the button set that
    // produced the response.
    MessageButtons buttons = MessageButtons::ok;
};

// Destroying the dialog frees its object data, so `delete_pending_message` runs and `pending` must
// not be touched after that call.
void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingMessage*>(data);
    pending->reply.value(is_positive_answer(pending->buttons, response));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Destroy notify for the object data set in `show_message`; it runs when the dialog goes away,
// whether or not a response came first.
void delete_pending_message(gpointer data) { delete static_cast<PendingMessage*>(data); }

void show_message(ModuleCall& call, const json& args) {
    constexpr std::string_view command = "dialog:message";
    auto message = optional_text(args, command, "message");
    auto title = optional_text(args, command, "title");
    auto kind = optional_text(args, command, "kind");
    auto buttons = optional_text(args, command, "buttons");
    // All four keys are read before any is checked, and the first failure in the order message,
    // title, kind, buttons is reported. For example, a bad title together with a bad kind reports
    // the title.
    for (auto* read : {&message, &title, &kind, &buttons}) {
        if (!*read) {
            call.reply.error(read->error().message);
            return;
        }
    }
    GtkMessageType type = GTK_MESSAGE_INFO;
    // A missing kind means "info"; any text other than the three known ones is refused, not
    // defaulted.
    const std::string kind_text = kind->value_or("info");
    if (kind_text == "warning") {
        type = GTK_MESSAGE_WARNING;
    } else if (kind_text == "error") {
        type = GTK_MESSAGE_ERROR;
    } else if (kind_text != "info") {
        call.reply.error(invalid(command, "kind", "expected \"info\", \"warning\" or \"error\"")
                             .error()
                             .message);
        return;
    }
    const std::string buttons_text = buttons->value_or("ok");
    MessageButtons button_set = MessageButtons::ok;
    if (buttons_text == "yes-no") {
        button_set = MessageButtons::yes_no;
    } else if (buttons_text == "ok-cancel") {
        button_set = MessageButtons::ok_cancel;
    } else if (buttons_text != "ok") {
        call.reply.error(invalid(command, "buttons", "expected \"ok\", \"yes-no\" or \"ok-cancel\"")
                             .error()
                             .message);
        return;
    }

    // A missing title falls back to the shell's text, and a missing message gives an empty body.
    GtkWidget* dialog = new_message_box(
        call.window, type, button_set,
        title->value_or(std::string(shell_texts().message_dialog_title)), message->value_or(""));
    // The reply lives as long as the dialog: a dialog destroyed with its
    // window answers through the reply's own fallback.
    auto* pending = new PendingMessage{std::move(call.reply), button_set};
    // From here the dialog owns `pending`. The same pointer goes to the response handler, which
    // can only run while the dialog, and so its data, is alive.
    g_object_set_data_full(G_OBJECT(dialog), "shell-pending-message", pending,
                           delete_pending_message);
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
    // Returns at once; the answer comes later from the response signal.
    gtk_window_present(GTK_WINDOW(dialog));
}

// --- open and save -----------------------------------------------------

struct PendingChooser {
    // Holds the chooser's reference until the response; `answer_chooser` hands it to an idle
    // callback.
    GObjectPtr<GtkFileChooserNative> chooser;
    ModuleReply reply;
    // The calling window's label, passed to `record_path` with every chosen path.
    std::string label;
    FileDialogKind kind = FileDialogKind::open;
    bool multiple = false;
    // May be empty; `answer_chooser` checks it before calling.
    DialogModule::RecordPath record_path;
};

// Turns the "filters" argument into GTK filters; a missing or null key gives an empty list. On any
// error, every filter built so far is released, so the caller owns filters only on success. The
// filters are still floating, and adding them to the chooser takes them over.
Result<std::vector<GtkFileFilter*>> read_filters(const json& args, std::string_view command) {
    std::vector<GtkFileFilter*> filters;
    if (!args.is_object() || !args.contains("filters") || args.at("filters").is_null()) {
        return filters;
    }
    const json& list = args.at("filters");
    // Sinking and then dropping the floating reference frees a filter that was never given to a
    // chooser.
    auto release = [&filters] {
        for (auto* filter : filters) g_object_unref(g_object_ref_sink(filter));
    };
    if (!list.is_array()) return invalid(command, "filters", "expected a list");
    for (const json& entry : list) {
        if (!entry.is_object() || !entry.contains("name") || !entry.at("name").is_string() ||
            !entry.contains("extensions") || !entry.at("extensions").is_array()) {
            release();
            return invalid(command, "filters", "expected {name, extensions}");
        }
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.at("name").get_ref<const std::string&>().c_str());
        for (const json& extension : entry.at("extensions")) {
            if (!extension.is_string()) {
                g_object_unref(g_object_ref_sink(filter));
                release();
                return invalid(command, "filters", "extensions must be text");
            }
            const std::string& text = extension.get_ref<const std::string&>();
            // "*" or an empty extension matches any file name.
            if (text == "*" || text.empty()) {
                gtk_file_filter_add_pattern(filter, "*");
                continue;
            }
            // Patterns are case-sensitive here; "backup.JSON" must still show.
            std::string pattern = "*.";
            // Each letter becomes a bracket pair so that case is ignored. For example, "tar.gz"
            // becomes "*.[tT][aA][rR].[gG][zZ]"; digits and dots are copied unchanged.
            for (const char c : text) {
                if (g_ascii_isalpha(c)) {
                    pattern += '[';
                    pattern += g_ascii_tolower(c);
                    pattern += g_ascii_toupper(c);
                    pattern += ']';
                } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '/') {
                    // Glob specials in an extension would widen the filter.
                    continue;
                } else {
                    pattern += c;
                }
            }
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
        filters.push_back(filter);
    }
    return filters;
}

// Gives an empty string when the file has no local path; the caller treats empty as "skip".
std::string chosen_path(GFile* file) {
    GCharPtr path(g_file_get_path(file));
    return path ? std::string(path.get()) : std::string();
}

// Declared ahead so that `on_chooser_response` can call it.
void answer_chooser(GtkNativeDialog* dialog, gint response, PendingChooser& chooser_call);

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Ownership is taken first, so the record and its reply are destroyed even when
    // `answer_chooser` throws.
    std::unique_ptr<PendingChooser> pending(static_cast<PendingChooser*>(data));
    try {
        answer_chooser(dialog, response, *pending);
    } catch (...) {
        // Nothing may escape into GTK; the reply answers with its fallback.
    }
}

void answer_chooser(GtkNativeDialog* dialog, gint response, PendingChooser& chooser_call) {
    PendingChooser* pending = &chooser_call;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Hidden before anything else, so the modal chooser is gone even if answering fails.
    gtk_native_dialog_hide(dialog);
    // The dialog is released once its signal has returned, not inside it.
    g_idle_add(
        [](gpointer native) {
            g_object_unref(native);
            return G_SOURCE_REMOVE;
        },
        pending->chooser.release());
    // Cancel, closing the window, or any response other than accept answers null and records
    // nothing.
    if (response != GTK_RESPONSE_ACCEPT) {
        pending->reply.value(nullptr);
        return;
    }
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_files(chooser);
    for (GSList* item = files; item; item = item->next) {
        std::string path = chosen_path(G_FILE(item->data));
        // A file that has no local path (a remote location) cannot be read by
        // the file commands; it is left out.
        if (!path.empty()) paths.push_back(std::move(path));
    }
    // Frees the list together with the `GFile` references it holds.
    g_slist_free_full(files, g_object_unref);
    // Every kept path is recorded, in the chooser's order, before the reply is answered.
    for (const auto& path : paths) {
        if (pending->record_path) pending->record_path(pending->label, pending->kind, path);
    }
    // If every chosen file was dropped, the answer is null even with `multiple`. Without
    // `multiple`, only the first path is returned.
    if (pending->multiple) {
        pending->reply.value(paths.empty() ? json(nullptr) : json(paths));
    } else {
        pending->reply.value(paths.empty() ? json(nullptr) : json(paths.front()));
    }
}

void show_chooser(ModuleCall& call, const json& args, GtkFileChooserAction action,
                  std::string_view command, const DialogModule::RecordPath& record_path) {
    // A save dialog never reads "multiple" or "directory", so a badly typed value there is no
    // error.
    const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    auto title = optional_text(args, command, "title");
    auto default_path = optional_text(args, command, "defaultPath");
    auto multiple = saving ? Result<bool>(false) : optional_flag(args, command, "multiple");
    auto directory = saving ? Result<bool>(false) : optional_flag(args, command, "directory");
    // Errors are reported in the order title, defaultPath, multiple, directory, then filters.
    if (!title || !default_path) {
        call.reply.error((!title ? title.error() : default_path.error()).message);
        return;
    }
    if (!multiple || !directory) {
        call.reply.error((!multiple ? multiple.error() : directory.error()).message);
        return;
    }
    auto filters = read_filters(args, command);
    if (!filters) {
        call.reply.error(filters.error().message);
        return;
    }
    if (*directory) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;

    const std::string fallback_title(saving       ? shell_texts().save_file_title
                                     : *directory ? shell_texts().choose_folder_title
                                                  : shell_texts().open_file_title);
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title->value_or(fallback_title).c_str(), call.window, action,
                                    saving ? "_Guardar" : "_Abrir", "_Cancelar");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // Local-only, so chosen files normally have a path; `answer_chooser` still drops any that lack
    // one.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, *multiple);
    // When saving, GTK asks before a file that already exists is overwritten.
    if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (auto* filter : *filters) gtk_file_chooser_add_filter(chooser, filter);

    // An empty defaultPath counts as absent. An existing folder is opened as is; otherwise the
    // path is split. For example, "/home/a/notes.txt" with "/home/a" present opens "/home/a" and
    // either prefills "notes.txt" (save) or selects the file if it exists (open). A relative path
    // never sets the folder but still gives the save name.
    if (*default_path && !default_path->value().empty()) {
        const std::string& given = default_path->value();
        if (g_file_test(given.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, given.c_str());
        } else {
            GCharPtr folder(g_path_get_dirname(given.c_str()));
            GCharPtr base(g_path_get_basename(given.c_str()));
            if (g_path_is_absolute(given.c_str()) &&
                g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
                gtk_file_chooser_set_current_folder(chooser, folder.get());
            }
            if (saving) {
                gtk_file_chooser_set_current_name(chooser, base.get());
            } else if (g_file_test(given.c_str(), G_FILE_TEST_EXISTS)) {
                gtk_file_chooser_set_filename(chooser, given.c_str());
            }
        }
    }

    // Built only after every check has passed. From here the reply belongs to `pending`, and
    // `on_chooser_response` deletes it.
    auto* pending = new PendingChooser{GObjectPtr<GtkFileChooserNative>(native),
                                       std::move(call.reply),
                                       call.label,
                                       saving ? FileDialogKind::save : FileDialogKind::open,
                                       *multiple,
                                       record_path};
    g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), pending);
    // Returns at once; the answer comes from the response signal.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

// Dialogs need the calling window as parent, so a call without one is refused before any argument
// is read.
void DialogModule::handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) {
    answer_guarded(call, [&] {
        if (!call.window) {
            call.reply.error(std::string(shell_texts().call_window_missing));
            return;
        }
        if (operation == "message") {
            show_message(call, args);
        } else if (operation == "open") {
            show_chooser(call, args, GTK_FILE_CHOOSER_ACTION_OPEN, "dialog:open", m_record_path);
        } else if (operation == "save") {
            show_chooser(call, args, GTK_FILE_CHOOSER_ACTION_SAVE, "dialog:save", m_record_path);
        } else {
            // An unknown operation is reported under its full name, for example "dialog:print".
            call.reply.error(command_not_found("dialog:" + std::string(operation)).message);
        }
    });
}

}  // namespace quillmet::shell::gtk
