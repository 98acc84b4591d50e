#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/blocker_monitor.hpp"
#include "lib/blocker_thread.hpp"
#include "lib/dialog_paths.hpp"
#include "lib/disk_queue.hpp"
#include "lib/host_services.hpp"
#include "lib/screen_placement.hpp"
#include "lib/storage_service.hpp"
#include "lib/window_bounds.hpp"

namespace quillmet {

class TrayHost;

// Runs a task on the main thread (posted, not waited for), from any thread:
// the one way the program's own threads reach it.
using MainThreadDispatch = std::function<void(std::move_only_function<void()>)>;

// The window bounds saves on their way to the disk. While a window's save
// waits in the disk queue, a newer one takes its place, so a window dragged
// while the disk is slow costs one write when the disk is free again, not one
// for every step of the drag. Main and disk thread both use it.
class PendingBoundsSaves {
  public:
    // Keeps the update as the label's latest; true when no save of the label
    // waited yet, so the caller queues one.
    bool put(std::string_view label, WindowBoundsUpdate update);
    // The label's latest update, taken; none when none waits.
    std::optional<WindowBoundsUpdate> take(std::string_view label);

  private:
    std::mutex m_mutex;
    std::map<std::string, WindowBoundsUpdate, std::less<>> m_latest;
};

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

    // Set by the setup step, with the disk thread.
    MainThreadDispatch dispatch_to_main;
    PendingBoundsSaves pending_bounds;
    // Last, so that its thread is joined before anything its jobs use goes.
    DiskQueue disk;
};

// The step of disk work that comes back to the main thread; empty when there
// is nothing to do there.
using MainStep = std::move_only_function<void()>;
using DiskWork = std::move_only_function<MainStep()>;

// Runs `work` on the state's disk thread, in order with all other disk work,
// then the step it gives back on the main thread through `dispatch_to_main`.
// Without a running disk thread both run here and now. The work runs off the
// main thread: it may use the storage service and the bounds store, never the
// window services or anything else of the state.
void after_disk(HostState& state, DiskWork work);

// Saves the window's bounds: read from the window now, written on the disk
// thread (a newer save of the same window that comes meanwhile is written in
// its place). Nothing without a bounds store.
void save_window_bounds_later(HostState& state, std::string_view label);

// Called by the dialog module when an open or save dialog of this window
// answers with a path.
inline void record_dialog_path(HostState& state, std::string_view window_label,
                               shell::FileDialogKind kind, std::string_view path) {
    state.dialog_paths.record(window_label, kind, path);
}

// Asks the application to end with the code, stopping the monitor thread
// first; the thread is joined by `shutdown_host` once the loop has ended.
void request_exit(HostState& state, int exit_code);

// At exit, after the event loop: stops and joins the monitor thread, and
// lets the disk thread run everything queued before it is joined.
void shutdown_host(HostState& state);

}  // namespace quillmet
