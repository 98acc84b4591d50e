/*
 * Performs the one-time start-up of the host. It works out where data may live, opens storage
 * through the environment's opener, and fills the HostState with the storage, the bounds store and
 * the blocker monitor, then starts the monitor and disk threads. Next it creates the tray when one
 * is given and restores both windows from their saved bounds. Each step returns its failure at
 * once, so later steps can rely on what earlier ones set, such as the bounds store that the window
 * helpers dereference. Restoring a window records the size and position it asks for, so the
 * on-screen check that follows judges the window by that request and not by a stale report.
 */
#include "lib/setup.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

#include "base/system_error_text.hpp"
#include "lib/process_scan.hpp"
#include "lib/screen_placement.hpp"
#include "lib/window_control.hpp"

namespace quillmet {

namespace {

// Requires state.bounds to be set, as setup_app does before calling this.
Result<void> apply_main_window(HostState& state) {
    HostServices& host = state.host;
    if (!host.has_window(main_window_label)) {
        return fail("No se encontró la ventana principal");
    }
    auto saved = load_window_bounds(*state.bounds, main_window_label);
    auto monitors = host.monitors(main_window_label);
    if (!monitors) {
        return std::unexpected(monitors.error());
    }
    if (!monitors->empty()) {
        std::size_t chosen = 0;
        if (saved) {
            // The minimum size comes from the monitor holding the saved top-left corner, or from
            // the first monitor when nothing is saved or the corner lies on no monitor.
            chosen = monitor_at_point(*monitors, saved->x, saved->y).value_or(0);
        }
        auto minimum = main_minimum_size((*monitors)[chosen].work_area);
        if (auto set = host.set_minimum_size(main_window_label, minimum); !set) {
            return set;
        }
    }
    if (saved) {
        // A saved width or height of 0 is raised to 1.
        WindowSize size{std::max(saved->width, 1u), std::max(saved->height, 1u)};
        if (auto set = host.set_size(main_window_label, size); !set) {
            return set;
        }
        if (auto set = host.set_position(main_window_label, {saved->x, saved->y}); !set) {
            return set;
        }
        // Judge the window by what was just asked, not by what a window
        // manager that answers later still reports.
        state.geometry_requests.record(main_window_label, WindowPosition{saved->x, saved->y}, size);
    }
    if (auto kept = keep_window_on_screen(host, main_window_label, &state.geometry_requests);
        !kept) {
        return kept;
    }
    // Maximizing comes last, after the normal bounds have been set and kept on screen.
    if (saved && saved->maximized) {
        return host.maximize(main_window_label);
    }
    return {};
}

Result<void> apply_mini_window(HostState& state) {
    HostServices& host = state.host;
    if (!host.has_window(mini_window_label)) {
        return fail("No se encontró la ventana mini");
    }
    if (auto set = host.set_minimum_size(mini_window_label, mini_minimum_size); !set) {
        return set;
    }
    if (auto saved = load_window_bounds(*state.bounds, mini_window_label)) {
        // Saved sizes below the minimum are raised to it. For example, a saved 200×400 becomes
        // 260×400.
        WindowSize size{std::max(saved->width, mini_minimum_size.width),
                        std::max(saved->height, mini_minimum_size.height)};
        if (auto set = host.set_size(mini_window_label, size); !set) {
            return set;
        }
        if (auto set = host.set_position(mini_window_label, {saved->x, saved->y}); !set) {
            return set;
        }
        state.geometry_requests.record(mini_window_label, WindowPosition{saved->x, saved->y}, size);
    }
    return keep_window_on_screen(host, mini_window_label, &state.geometry_requests);
}

// Once the stop flag is set the main loop may be over, so a warning of the
// scan under way is dropped rather than handed over.
WarningSink warning_sink(HostServices& host, MainThreadDispatch dispatch,
                         std::shared_ptr<std::atomic<bool>> stop_flag) {
    // Captures host by reference, so the HostServices must outlive the sink. The stop flag is the
    // blocker monitor's own, shared with its thread. The emit runs on the main thread, and its
    // result is ignored.
    return [&host, dispatch = std::move(dispatch),
            stop_flag = std::move(stop_flag)](const std::string& display_name) {
        if (stop_flag->load()) {
            return;
        }
        dispatch([&host, display_name] {
            (void)host.emit_to_all(blocker_warning_event, nlohmann::json(display_name));
        });
    };
}

}  // namespace

Result<std::filesystem::path> current_executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return fail(system_error_text(error));
    }
    return path;
}

Result<std::filesystem::path> user_data_folder(std::string_view identifier) {
    // The storage's own fallback folder lies in the same data home.
    Result<std::filesystem::path> data_home = storage::user_data_home_from_environment();
    if (!data_home) {
        return data_home;
    }
    return *data_home / identifier;
}

std::string unusable_data_folder_text(const std::filesystem::path& folder,
                                      std::string_view reason) {
    return "No se pudo usar la carpeta de datos " + folder.string() + ": " + std::string(reason) +
           ". Comprueba que la carpeta es tuya y que se puede escribir en ella.";
}

// For example, a 1366×728 work area gives 940×640, and an 800×600 area gives 800×600.
WindowSize main_minimum_size(const WorkArea& area) {
    return {std::min(area.width, 940u), std::min(area.height, 640u)};
}

// Errors in the executable path count only for a portable program; an error in the application
// data folder always fails. For example, an executable at /opt/app/quillmet yields the folder
// /opt/app as the place to look first.
Result<storage::DataFolderPlan> data_folder_plan(const SetupEnvironment& environment) {
    storage::DataFolderPlan plan;
    // The installed program lives under /usr, which is no place for data and
    // no folder worth a write test: it never looks beside itself.
    if (environment.distribution == config::Distribution::portable) {
        if (!environment.executable_path) {
            return std::unexpected(environment.executable_path.error());
        }
        std::filesystem::path executable_folder = environment.executable_path->parent_path();
        if (executable_folder.empty()) {
            return fail("No se pudo determinar la carpeta del ejecutable");
        }
        plan.beside_executable = storage::primary_data_folder(executable_folder);
    }
    if (!environment.application_data_folder) {
        return std::unexpected(environment.application_data_folder.error());
    }
    plan.user_folder = *environment.application_data_folder / "data";
    return plan;
}

// The order matters. The dispatcher must exist before the monitor thread starts, because warnings
// reach the main thread through it. The storage is moved into the state only after its data folder
// resolves, and the windows are restored only after the bounds store exists.
Result<void> setup_app(HostState& state, SetupEnvironment& environment) {
    Result<storage::DataFolderPlan> plan = data_folder_plan(environment);
    if (!plan) {
        return std::unexpected(plan.error());
    }
    if (!environment.open_storage) {
        return fail("No hay almacenamiento que abrir");
    }
    auto storage = environment.open_storage(*plan);
    if (!storage) {
        // The folder whose error this is (the user's folder is the last one
        // tried), so whoever reads it knows where to look.
        return fail(unusable_data_folder_text(plan->user_folder, storage.error().message));
    }
    auto data_folder = (*storage)->data_folder();
    if (!data_folder) {
        return std::unexpected(data_folder.error());
    }

    state.storage = std::move(*storage);
    // The bounds file lies in whichever folder the opener chose, not necessarily the user folder
    // from the plan.
    state.bounds = WindowBoundsStore{*data_folder / window_bounds_file_name};
    state.blocker = new_blocker_monitor();

    ProcessLister lister = environment.list_processes;
    if (!lister) {
        lister = [] { return list_running_processes(); };
    }
    // The dispatcher is copied into the state and then moved into the warning sink, so both have
    // their own callable.
    MainThreadDispatch dispatch = environment.dispatch_to_main;
    if (!dispatch) {
        return fail("No hay forma de llegar al hilo principal");
    }
    state.dispatch_to_main = dispatch;
    if (auto started = state.monitor_thread.start(
            *state.blocker, std::move(lister),
            warning_sink(state.host, std::move(dispatch), state.blocker->stop_flag),
            environment.monitor_sleeper);
        !started) {
        return started;
    }
    if (auto started = state.disk.start(); !started) {
        return started;
    }

    if (environment.tray) {
        if (auto created = create_tray(*environment.tray); !created) {
            return created;
        }
        state.tray = environment.tray;
        // Until a panel takes the icon (a moment after start, or never on a
        // desktop without one) the pages hear that there is no tray.
        tell_tray_shown(state);
    }
    // The main window is restored before the mini window; a failure there leaves the mini window
    // unrestored.
    if (auto applied = apply_main_window(state); !applied) {
        return applied;
    }
    return apply_mini_window(state);
}

}  // namespace quillmet
