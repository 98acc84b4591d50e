/*
 * Registers the shell's built-in modules on its bridge in a fixed order, with the window and
 * accessibility modules last. The callbacks handed to the modules capture the shell by reference,
 * so they stay valid only while the shell lives.
 */
#include "shell/gtk/builtin_modules.hpp"

#include <memory>

#include "shell/gtk/accessibility_module.hpp"
#include "shell/gtk/autostart_module.hpp"
#include "shell/gtk/desktop_shell.hpp"
#include "shell/gtk/dialog_module.hpp"
#include "shell/gtk/global_shortcut_module.hpp"
#include "shell/gtk/notification_module.hpp"
#include "shell/gtk/window_module.hpp"

namespace quillmet::shell::gtk {

void install_builtin_modules(DesktopShell& shell) {
    // `event` is part of the bridge itself. Each further module is one line.
    WebBridge& bridge = shell.bridge();
    // In the order the program's plugins are set up: notifications, dialogs,
    // the global shortcut, starting with the session; then the windows.
    bridge.register_module(
        std::make_unique<NotificationModule>(shell.context().notifications, shell.context().icon));
    // Each path a dialog returns is passed on to the shell's dialog_path_chosen with the window
    // label and dialog kind.
    bridge.register_module(std::make_unique<DialogModule>(
        [&shell](std::string_view label, FileDialogKind kind, std::string_view path) {
            shell.dialog_path_chosen(label, kind, path);
        }));
    bridge.register_module(std::make_unique<GlobalShortcutModule>(bridge.view_event_sink()));
    // No folder or executable is given, so the defaults apply, and the entry's file work goes
    // through the shell's run_file_work.
    bridge.register_module(std::make_unique<AutostartModule>(
        shell.context().autostart, std::nullopt, std::nullopt,
        [&shell](std::move_only_function<void()> work) { shell.run_file_work(std::move(work)); }));

    auto window_module = std::make_unique<WindowModule>(
        shell.system_theme(),
        WindowModule::Hooks{
            .send_event = bridge.view_event_sink(),
            .start_dragging =
                [&shell](std::string_view label) { return shell.start_dragging(label); },
        });
    // Every window that exists now is attached under its label before the module is registered.
    for (std::string_view label : shell.window_labels()) {
        window_module->attach_window(shell.window(label), std::string(label));
    }
    bridge.register_module(std::move(window_module));
    bridge.register_module(std::make_unique<AccessibilityModule>(
        [&shell](std::string_view label) { return shell.announcer(label); }));
}

}  // namespace quillmet::shell::gtk
