#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "base/result.hpp"
#include "config/app_config.hpp"
#include "lib/blocker_thread.hpp"
#include "lib/host_state.hpp"
#include "lib/storage_service.hpp"
#include "lib/tray_menu.hpp"
#include "storage/data_folder.hpp"

namespace quillmet {

// Chooses the data folder from the plan's candidates and gives the storage.
using StorageOpener =
    std::function<Result<std::unique_ptr<StorageService>>(const storage::DataFolderPlan& plan)>;

// What the setup step takes from the desktop layer and the system.
struct SetupEnvironment {
    Result<std::filesystem::path> executable_path = fail("sin ruta del ejecutable");
    // The per-user application data folder joined with the identifier.
    Result<std::filesystem::path> application_data_folder = fail("sin carpeta de datos");
    // A portable program looks beside its executable first; the installed
    // one only in the application data folder.
    config::Distribution distribution = config::distribution();
    StorageOpener open_storage;
    TrayHost* tray = nullptr;
    MainThreadDispatch dispatch_to_main;
    ProcessLister list_processes;  // empty: read /proc
    Sleeper monitor_sleeper;       // empty: one second, woken early to stop
};

// Where this start's data may live: `data` in the application data folder,
// and for a portable program `data` beside the executable before it.
Result<storage::DataFolderPlan> data_folder_plan(const SetupEnvironment& environment);

// The running program's path, from /proc/self/exe.
Result<std::filesystem::path> current_executable_path();

// `$XDG_DATA_HOME` (or `~/.local/share`) joined with the identifier.
Result<std::filesystem::path> user_data_folder(std::string_view identifier);

// Why start-up cannot go on without a data folder: the folder, the reason,
// and what the user can check. No document is shown read-only from a folder
// that cannot be written: a timer or an edit would be lost at the first
// save, and the dialog that tells this costs the user nothing.
std::string unusable_data_folder_text(const std::filesystem::path& folder, std::string_view reason);

// Minimum size of main: 940 × 640, each lowered to the work area's extent.
WindowSize main_minimum_size(const WorkArea& area);
inline constexpr WindowSize mini_minimum_size{260, 150};

// The setup step, run once on the main thread after both windows exist and
// before their pages load: data folders and storage, the bounds path, the
// three shared states, the monitor thread, the disk thread (every file system
// call after this step goes there), the tray, minimum sizes, restored
// bounds, both windows kept on screen. Stops at the first failure and
// returns it; start-up then ends with exit code 101.
Result<void> setup_app(HostState& state, SetupEnvironment& environment);

}  // namespace quillmet
