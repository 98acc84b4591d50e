#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "lib/blocker_monitor.hpp"
#include "lib/blocker_thread.hpp"
#include "lib/dialog_paths.hpp"
#include "lib/host_services.hpp"
#include "lib/screen_placement.hpp"
#include "lib/storage_service.hpp"
#include "lib/window_bounds.hpp"

namespace quillmet {

class TrayHost;

// Everything the program's logic keeps for the life of the process. The
// three shared states are empty until the setup step registers them; a
// command that needs one that is missing is refused.
struct HostState {
    explicit HostState(HostServices& services) : host(services) {}
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;

    HostServices& host;

    std::unique_ptr<StorageService> storage;
    std::optional<WindowBoundsStore> bounds;
    std::optional<BlockerMonitor> blocker;

    // The tray once setup created it; none in set-ups without one.
    TrayHost* tray = nullptr;

    GeometryRequests geometry_requests;
    DialogPathRecord dialog_paths;
    BlockerMonitorThread monitor_thread;
};

// Called by the dialog module when an open or save dialog of this window
// answers with a path.
inline void record_dialog_path(HostState& state, std::string_view window_label,
                               shell::FileDialogKind kind, std::string_view path) {
    state.dialog_paths.record(window_label, kind, path);
}

// Asks the application to end with the code, stopping the monitor thread
// first; the thread is joined by `shutdown_host` once the loop has ended.
void request_exit(HostState& state, int exit_code);

// At exit, after the event loop: stops and joins the monitor thread.
void shutdown_host(HostState& state);

}  // namespace quillmet
