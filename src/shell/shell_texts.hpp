#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quillmet::shell {

// Every sentence the shell shows the user or writes to standard error, in the
// program's language and naming the program. The shell knows none of them:
// the program gives the table (config/shell_texts.cpp) and the
// shell only puts its values into a text's "{}" places, in order.
struct ShellTexts {
    // Standard error; the first "{}" of `hook_failed` is one of the `at_*`
    // moments below, the second what was thrown.
    std::string_view hook_failed;
    std::string_view hook_failed_unknown;
    std::string_view at_start;
    std::string_view at_second_launch;
    std::string_view at_setup;
    std::string_view at_dialog_path;
    std::string_view at_close;
    std::string_view at_exit;
    std::string_view setup_threw;
    std::string_view setup_failed;
    std::string_view cannot_open_display;
    std::string_view display_not_set;
    std::string_view build_failed;
    std::string_view no_session_bus;
    std::string_view hand_over_failed;
    // The same for the dialog, without the program's name in front.
    std::string_view hand_over_failed_reason;
    // The dialog of a start that cannot go on: its window title and its
    // heading; the reason goes under them.
    std::string_view fatal_dialog_title;
    std::string_view fatal_dialog_heading;
    std::string_view main_thread_task_failed;
    std::string_view main_thread_task_failed_unknown;
    std::string_view page_process_ended;
    std::string_view no_tray;
    // The X connection broke; "{}" is the display's name.
    std::string_view display_lost;

    // Why the tray has no icon.
    std::string_view tray_refused;
    std::string_view tray_no_watcher;
    std::string_view tray_no_bus;
    std::string_view tray_not_exported;
    std::string_view tray_exists;
    std::string_view tray_not_created;
    // The panel asked the item for a property it does not have; "{}" is its name.
    std::string_view tray_unknown_property;

    // Answers to the page. "{}" of `internal_error` is what a command or a
    // module threw.
    std::string_view internal_error;
    std::string_view internal_error_unknown;
    std::string_view no_answer;
    std::string_view call_window_missing;
    std::string_view notification_failed;
    std::string_view notification_no_answer;
    std::string_view notification_no_bus;
    std::string_view fullscreen_window_closed;
    std::string_view fullscreen_timed_out;
    std::string_view window_not_on_screen;
    std::string_view no_pointer_to_move;
    std::string_view no_pointer;
    std::string_view autostart_enable_failed;
    std::string_view autostart_disable_failed;
    std::string_view autostart_read_failed;
    std::string_view message_dialog_title;
    // The buttons of the message boxes, the page's own alerts and questions
    // among them; "_" marks the access key.
    std::string_view dialog_yes;
    std::string_view dialog_no;
    std::string_view dialog_ok;
    std::string_view dialog_cancel;
    std::string_view save_file_title;
    std::string_view choose_folder_title;
    std::string_view open_file_title;

    // A global shortcut the page asked for; "{}" is its text, or a part of it.
    std::string_view shortcut_empty;
    std::string_view shortcut_empty_part;
    std::string_view shortcut_two_keys;
    std::string_view shortcut_modifier_twice;  // the modifier, then the shortcut
    std::string_view shortcut_unknown_key;     // the part, then the shortcut
    std::string_view shortcut_only_modifiers;
    std::string_view shortcut_needs_modifier;
    std::string_view shortcut_reserved;
    std::string_view shortcuts_need_x11;
    // The desktop's shortcuts portal did not grant the shortcut "{}".
    std::string_view shortcut_portal_refused;
    std::string_view shortcut_key_unknown;  // the key name
    std::string_view shortcut_key_not_on_layout;
    std::string_view shortcut_key_needs_shift;
    std::string_view shortcut_taken_here;
    std::string_view shortcut_taken_elsewhere;
};

// The table the shell uses: the one given last to `use_shell_texts` (which
// must outlive its use), or one of empty texts before that.
const ShellTexts& shell_texts();
void use_shell_texts(const ShellTexts& texts);

// `pattern` with its "{}" places filled by `values`, in order; places beyond
// the values stay empty.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace quillmet::shell
