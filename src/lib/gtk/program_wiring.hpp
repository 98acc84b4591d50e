#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "config/app_config.hpp"
#include "lib/blocker_thread.hpp"
#include "lib/storage_service.hpp"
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
    // Puts a storage of the test's in front of the program's own (one whose
    // saves wait, as on a slow disk); empty: the program's storage as it is.
    std::function<std::unique_ptr<StorageService>(std::unique_ptr<StorageService>)> wrap_storage;
};

// The program on the GTK desktop: its fifteen commands (those that touch a
// file answer once their work on the disk thread is done), the permission
// check of the built-in operations, the setup step (storage, shared state,
// monitor and disk threads, tray, restored windows), the window events, the
// close requests, the hand-over of a second launch, the paths chosen in
// dialogs, the shell's file work on the same disk thread, and at exit the
// joining of the monitor thread and of the disk thread once it has finished
// the queued saves.
shell::DesktopHooks program_hooks(const shell::AppContext& context, ProgramSeams seams = {});

}  // namespace quillmet::gtk
