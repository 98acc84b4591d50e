#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/app_context.hpp"
#include "shell/bridge.hpp"
#include "shell/file_dialog.hpp"
#include "shell/shared_state.hpp"

namespace quillmet::shell {

// The running desktop shell as the program sees it. Every method is called on
// the main thread; `run_on_main_thread` takes a task there from any thread.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // Sends an event to every view that listens to its name.
    virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
    // Sends an event to every listening view and keeps its payload for the
    // views that start listening to it later: an event that tells a state.
    virtual void emit_retained(std::string_view event, const nlohmann::json& payload) = 0;
    // Sends an event to the view of one window, if it listens.
    virtual void emit_to(std::string_view label, std::string_view event,
                         const nlohmann::json& payload) = 0;
    // Ends the event loop; `run_desktop` then returns this code.
    virtual void exit(int exit_code) = 0;
    // Hides the windows defined as hidden whenever the main window is
    // presented, then unminimizes, shows and focuses the main window.
    virtual void present_main_window() = 0;
    virtual SharedStateRegistry& shared_state() = 0;
};

enum class CloseDecision { allow, prevent };

// What start-up installs on the shell. Every hook runs on the main thread and
// may be empty; whatever a hook throws is caught and written to standard
// error, never let through the event loop.
struct DesktopHooks {
    // The program's own commands (plain names); each may answer later.
    CommandHandler commands;
    // Grants for the built-in operations; empty: only `event:*` passes.
    PermissionCheck permissions;
    // Runs once, after every window and its view exist and before their
    // pages load. An error is fatal: exit code 101.
    std::function<Result<void>(Desktop&)> setup;
    // A close request of a window (the user, the window manager). Without a
    // hook, closing the main window ends the program and closing any other
    // presents the main window.
    std::function<CloseDecision(Desktop&, std::string_view label)> close_requested;
    // Another launch was handed to this instance. Without a hook: the main
    // window is presented.
    std::function<void(Desktop&)> second_instance;
    // A file dialog of this kind answered a window's page with this path
    // (recorded so the file commands accept only paths the user chose, each
    // for what its dialog chose it).
    std::function<void(std::string_view label, FileDialogKind kind, std::string_view path)>
        dialog_path_chosen;
    // Runs file work of the built-in modules (the autostart entry) off the
    // main thread, in order with the program's own; the work posts its answer
    // back with `run_on_main_thread`. Empty: the work runs on the main thread.
    std::function<void(std::move_only_function<void()>)> file_work;
    // After the event loop has ended, before the windows go: the place to
    // stop and join the program's own threads. Nothing is saved here.
    std::function<void(Desktop&)> exiting;
    // The connection to the display broke (the X server ended, at a logout
    // the program took no part in, say): the last moment to write what is
    // queued, on the main thread, with no loop to come. The process ends
    // right after it returns.
    std::function<void()> display_lost;
};

// Told to every page that listens, before the loop ends on `Desktop::exit`
// and when the session is about to end: what a page sends before its
// handler returns is taken before the end.
inline constexpr std::string_view program_ending_event = "app:ending";

struct DesktopOptions {
    // Views controllable by WebDriver (test builds only).
    bool automation = false;
    // A start that cannot go on is told in a dialog too, once a display is
    // open: a program started from a menu has no standard error anyone
    // reads. The run waits for the dialog to be closed, so tests that do not
    // look at it leave this off.
    bool fatal_dialog = false;
};

// Exit codes of the process.
inline constexpr int exit_success = 0;
inline constexpr int exit_fatal = 101;

// Starts the desktop (or hands this launch to the instance that already
// runs), runs the event loop and returns the exit code.
int run_desktop(const shell::AppContext& context, DesktopHooks hooks, DesktopOptions options);

// Queues the task for the main thread's loop, from any thread, and returns
// at once; it never runs in the caller. Exceptions from the task are caught
// there. The task is destroyed on the main thread too, run or not, so it may
// hold what only that thread may let go (a page's pending reply).
void run_on_main_thread(std::move_only_function<void()> task);

}  // namespace quillmet::shell
