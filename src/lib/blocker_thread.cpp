/*
 * Runs the periodic blocker scan on its own thread and owns that thread. run_blocker_monitor
 * sleeps in one-second steps and checks the shared stop flag after each one, then calls
 * run_blocker_scan. The scan copies the state, lists processes without holding the lock, and then
 * checks under the lock that the phase is unchanged before it records and sends warnings.
 * BlockerMonitorThread::request_stop sets the flag under m_mutex and notifies m_wake, and the
 * default sleeper waits on that pair. The destructor stops and joins the thread, which must happen
 * because the default sleeper refers to this object.
 */
#include "lib/blocker_thread.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace quillmet {

std::vector<std::string> run_blocker_scan(GuardedBlockerState& state, const ProcessLister& lister,
                                          const WarningSink& sink) {
    BlockerMonitorState snapshot;
    // Copying under the lock lets the process listing, which may be slow, run without blocking
    // sync_blocker_monitor.
    if (!state.with_state([&](BlockerMonitorState& current) { snapshot = current; })) {
        return {};
    }
    if (!snapshot.is_active || snapshot.blocked_names.empty()) {
        return {};
    }
    std::set<std::string> running = lister();

    std::vector<std::string> matches;
    for (const std::string& blocked : snapshot.blocked_names) {
        std::string name = normalize_process_name(blocked);
        // Skips names already warned in this phase, and repeats within this scan.
        if (running.contains(name) && !snapshot.warned_names.contains(name) &&
            std::ranges::find(matches, name) == matches.end()) {
            matches.push_back(std::move(name));
        }
    }
    if (matches.empty()) {
        return {};
    }

    bool still_same_phase = true;
    bool recorded = state.with_state([&](BlockerMonitorState& current) {
        // Compares against the snapshot because the page may have switched or ended the phase
        // while processes were being listed; a stale match is then dropped unwarned.
        if (!current.is_active || current.current_session_key != snapshot.current_session_key) {
            still_same_phase = false;
            return;
        }
        current.warned_names.insert(matches.begin(), matches.end());
    });
    // A broken lock records nothing but still lets the warnings of this scan out.
    if (recorded && !still_same_phase) {
        return {};
    }
    for (const std::string& name : matches) {
        try {
            sink(blocker_display_name(name));
        } catch (...) {
            // A warning that cannot be handed over is lost for this phase; the
            // thread carries on.
        }
    }
    return matches;
}

void run_blocker_monitor(std::shared_ptr<GuardedBlockerState> state,
                         std::shared_ptr<std::atomic<bool>> stop_flag, const ProcessLister& lister,
                         const WarningSink& sink, const Sleeper& sleep_one_second) {
    while (true) {
        // With the default sleeper the first scan comes about twenty seconds after start. A stop
        // request is noticed after at most one sleep, or after the scan that is in progress.
        for (int sleep = 0; sleep < blocker_sleeps_per_scan; ++sleep) {
            sleep_one_second();
            if (stop_flag->load()) {
                return;
            }
        }
        try {
            run_blocker_scan(*state, lister, sink);
        } catch (...) {
            // One failed pass only skips that pass.
        }
    }
}

BlockerMonitorThread::~BlockerMonitorThread() {
    request_stop();
    join();
}

Result<void> BlockerMonitorThread::start(const BlockerMonitor& monitor, ProcessLister lister,
                                         WarningSink sink, Sleeper sleeper) {
    // A thread that is still joinable refuses a second start, even after it has been stopped but
    // not yet joined.
    if (m_thread.joinable()) {
        return fail("el hilo del monitor de distracciones ya está en marcha");
    }
    // Stored before the thread exists, so request_stop reaches the same flag that the thread
    // reads.
    m_stop_flag = monitor.stop_flag;
    if (!sleeper) {
        // This captures `this`, so the thread must end before the object is destroyed; the
        // destructor guarantees that.
        sleeper = [this] { sleep_one_second(); };
    }
    try {
        m_thread = std::thread([state = monitor.shared_state, stop = monitor.stop_flag,
                                lister = std::move(lister), sink = std::move(sink),
                                sleeper = std::move(sleeper)] {
            run_blocker_monitor(state, stop, lister, sink, sleeper);
        });
    } catch (const std::system_error& error) {
        return fail("No se pudo iniciar el hilo del monitor de distracciones: " +
                    std::string(error.what()));
    }
    return {};
}

void BlockerMonitorThread::request_stop() {
    // Nothing to stop before start has ever been called.
    if (!m_stop_flag) {
        return;
    }
    {
        // Storing under the mutex means a sleeper between its predicate check and its wait cannot
        // miss the notify that follows.
        std::lock_guard lock(m_mutex);
        m_stop_flag->store(true);
    }
    m_wake.notify_all();
}

void BlockerMonitorThread::join() {
    // Joining from the monitor thread itself would deadlock, so that case is skipped.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void BlockerMonitorThread::sleep_one_second() {
    std::unique_lock lock(m_mutex);
    // The predicate re-checks the flag on every wakeup, so spurious wakeups keep sleeping and a
    // stop ends the wait at once.
    m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop_flag->load(); });
}

}  // namespace quillmet
