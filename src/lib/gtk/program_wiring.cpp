#include "lib/gtk/program_wiring.hpp"

#include <memory>
#include <string>
#include <utility>

#include "lib/command_table.hpp"
#include "lib/gtk/gtk_host_services.hpp"
#include "lib/gtk/tray_host.hpp"
#include "lib/host_state.hpp"
#include "lib/setup.hpp"
#include "lib/storage_adapter.hpp"
#include "lib/tray_menu.hpp"
#include "lib/window_control.hpp"
#include "shell/gtk/desktop_shell.hpp"
#include "shell/gtk/process_launcher.hpp"
#include "shell/gtk/user_time.hpp"
#include "shell/permissions.hpp"

namespace quillmet::gtk {

using shell::CallInfo;
using shell::CallOrigin;
using shell::CallSource;
using shell::CloseDecision;
using shell::Desktop;
using shell::DesktopHooks;
using shell::FileDialogKind;
using shell::run_on_main_thread;
using shell::gtk::DesktopShell;
using shell::gtk::launch_program;

namespace {

// Everything the program keeps for the life of the desktop. The hooks share
// it; it goes when the shell drops its hooks. The state refers to the window
// services and the tray reports into the state, hence the order.
struct Program {
    GtkHostServices services;
    HostState state{services};
    std::unique_ptr<GtkTrayHost> tray;
};

// Tasks from the monitor and disk threads run on the main thread only while
// the program they were meant for still exists: a test process runs one
// desktop after another on the same main loop. A task that comes too late is
// dropped there, on the main thread, with whatever reply it holds.
MainThreadDispatch dispatch_while_alive(const std::shared_ptr<Program>& program) {
    return [weak = std::weak_ptr<Program>(program)](std::move_only_function<void()> task) {
        run_on_main_thread([weak, task = std::move(task)]() mutable {
            if (auto alive = weak.lock()) task();
        });
    };
}

Result<void> set_up(Program& program, const std::shared_ptr<Program>& shared, Desktop& desktop,
                    const std::string& identifier, const ProgramSeams& seams) {
    auto* shell = dynamic_cast<DesktopShell*>(&desktop);
    if (!shell) return fail("El programa necesita el escritorio GTK");
    HostState& state = program.state;

    program.services.attach(*shell, [&state](std::string_view label, const WindowEvent& event) {
        (void)handle_window_event(state, label, event);
    });
    program.tray = std::make_unique<GtkTrayHost>(shell::gtk::TrayIcon::Callbacks{
        .on_menu_entry =
            [&state](std::string_view id, std::uint32_t event_time) {
                // The window the entry opens comes up at the time of the
                // click, not of this program's own last input.
                const shell::gtk::UserActionScope action(event_time);
                handle_tray_menu_event(state, id);
            },
        .on_icon_event = [&state](TrayIconEvent event) { handle_tray_icon_event(state, event); },
        // Reported only once setup has made the icon, which it tells first.
        .on_shown_changed = [&state](bool) { tell_tray_shown(state); },
    });

    SetupEnvironment environment;
    if (seams.executable_path) {
        environment.executable_path = *seams.executable_path;
    } else {
        environment.executable_path = current_executable_path();
    }
    environment.application_data_folder = user_data_folder(identifier);
    if (seams.distribution) environment.distribution = *seams.distribution;
    // The document is read while the web process starts, not when the page
    // first asks for it.
    environment.open_storage = library_storage_opener(
        [](const std::vector<std::string>& arguments) { return launch_program(arguments); },
        DocumentPreload::at_open);
    if (seams.wrap_storage) {
        environment.open_storage =
            [open = std::move(environment.open_storage), wrap = seams.wrap_storage](
                const storage::DataFolderPlan& plan) -> Result<std::unique_ptr<StorageService>> {
            auto opened = open(plan);
            if (!opened) return opened;
            return wrap(std::move(*opened));
        };
    }
    environment.tray = program.tray.get();
    environment.dispatch_to_main = dispatch_while_alive(shared);
    environment.list_processes = seams.list_processes;
    environment.monitor_sleeper = seams.monitor_sleeper;
    return setup_app(state, environment);
}

}  // namespace

DesktopHooks program_hooks(const shell::AppContext& context, ProgramSeams seams) {
    auto program = std::make_shared<Program>();
    DesktopHooks hooks;

    // Commands that touch no file answer at once; the others answer when
    // their work on the disk thread is done, and the window goes on meanwhile.
    hooks.commands = [program](const CallInfo& caller, std::string_view command,
                               nlohmann::json args, shell::CommandReply& reply) {
        CommandContext call{program->state, caller.window_label};
        std::optional<CommandStart> started =
            start_command(call, command, CommandBody{std::move(args)});
        if (!started) return false;
        answer_command(program->state, std::move(*started), std::move(reply));
        return true;
    };

    // The bridge serves only the application's own address, so every call
    // that gets here comes from a local page; the window holds one view.
    hooks.permissions = [table = context.permissions](std::string_view window_label,
                                                      std::string_view operation) {
        return check_permission(table, operation,
                                CallSource{window_label, window_label, CallOrigin::local});
    };

    hooks.setup = [program, identifier = std::string(context.identity.identifier),
                   seams = std::move(seams)](Desktop& desktop) {
        return set_up(*program, program, desktop, identifier, seams);
    };

    hooks.close_requested = [program](Desktop&, std::string_view label) {
        const CloseResponse response = handle_window_event(
            program->state, label, WindowEvent{WindowEventKind::close_requested, {}, {}});
        return response == CloseResponse::allow ? CloseDecision::allow : CloseDecision::prevent;
    };

    hooks.second_instance = [program](Desktop&) { show_main_window(program->state); };

    hooks.dialog_path_chosen = [program](std::string_view label, FileDialogKind kind,
                                         std::string_view path) {
        record_dialog_path(program->state, label, kind, path);
    };

    // The shell's own file work (the autostart entry) joins the program's
    // disk queue; before setup starts the thread it runs at once.
    hooks.file_work = [program](std::move_only_function<void()> work) {
        program->state.disk.post(std::move(work));
    };

    hooks.exiting = [program](Desktop&) { shutdown_host(program->state); };
    // The monitor thread may be waiting for the main thread, which is here:
    // only the disk is let finish, every save queued.
    hooks.display_lost = [program] { program->state.disk.finish(DiskQueue::QueuedJobs::run); };
    return hooks;
}

}  // namespace quillmet::gtk
