#pragma once

#include <filesystem>
#include <optional>

#include "config/app_config.hpp"
#include "lib/blocker_thread.hpp"
#include "shell/desktop.hpp"

namespace quillmet::gtk {

// What a test puts in place of the system; empty members mean the real one.
struct ProgramSeams {
    // The running program's path (its folder decides the portable data
    // folder); empty: /proc/self/exe.
    std::optional<std::filesystem::path> executable_path;
    // Which program to be; empty: what the build is.
    std::optional<config::Distribution> distribution;
    ProcessLister list_processes;
    Sleeper monitor_sleeper;
};

// The program on the GTK desktop: its fifteen commands, the permission check
// of the built-in operations, the setup step (storage, shared state, monitor
// thread, tray, restored windows), the window events, the close requests,
// the hand-over of a second launch, the paths chosen in dialogs and the
// joining of the monitor thread at exit.
shell::DesktopHooks program_hooks(const shell::AppContext& context, ProgramSeams seams = {});

}  // namespace quillmet::gtk
