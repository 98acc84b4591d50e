/*
 * Stops the host's threads and exits, and merges window-bounds saves so the disk thread writes
 * only each window's latest bounds. `save_window_bounds_later` reads bounds on the main thread and
 * stores them in `pending_bounds`. Only the first store for a label queues a disk job; later
 * stores overwrite it until that job takes it.
 */
#include "lib/host_state.hpp"

namespace quillmet {

void request_exit(HostState& state, int exit_code) {
    state.monitor_thread.request_stop();
    if (state.blocker) {
        state.blocker->stop_flag->store(true);
    }
    state.host.exit_app(exit_code);
}

void shutdown_host(HostState& state) {
    if (state.blocker) {
        state.blocker->stop_flag->store(true);
    }
    state.monitor_thread.request_stop();
    state.monitor_thread.join();
    state.disk.finish(DiskQueue::QueuedJobs::run);
}

// Returns true only when the label had no pending entry; a repeat replaces it and queues nothing.
bool PendingBoundsSaves::put(std::string_view label, WindowBoundsUpdate update) {
    std::lock_guard lock(m_mutex);
    auto [entry, inserted] = m_latest.try_emplace(std::string(label), update);
    if (!inserted) entry->second = std::move(update);
    return inserted;
}

// Erasing the entry makes the next `put` for this label queue a fresh job.
std::optional<WindowBoundsUpdate> PendingBoundsSaves::take(std::string_view label) {
    std::lock_guard lock(m_mutex);
    auto found = m_latest.find(label);
    if (found == m_latest.end()) return std::nullopt;
    WindowBoundsUpdate update = std::move(found->second);
    m_latest.erase(found);
    return update;
}

void after_disk(HostState& state, DiskWork work) {
    // Without a running disk thread or a dispatcher, the work and its follow-up run inline.
    if (!state.disk.running() || !state.dispatch_to_main) {
        if (MainStep then = work()) then();
        return;
    }
    state.disk.post([&dispatch = state.dispatch_to_main, work = std::move(work)]() mutable {
        if (MainStep then = work()) dispatch(std::move(then));
    });
}

void save_window_bounds_later(HostState& state, std::string_view label) {
    if (!state.bounds) return;
    std::optional<WindowBoundsUpdate> update = read_window_bounds_update(state.host, label);
    if (!update || !state.pending_bounds.put(label, std::move(*update))) return;
    after_disk(state,
               [&pending = state.pending_bounds, store = *state.bounds,
                label = std::string(label)]() -> MainStep {
                   if (auto latest = pending.take(label))
                       write_window_bounds_update(store, label, *latest);
                   return {};
               });
}

}  // namespace quillmet
