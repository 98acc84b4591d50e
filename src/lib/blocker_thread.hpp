#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "base/result.hpp"
#include "lib/blocker_monitor.hpp"

namespace quillmet {

// Lists the normalised names of the running processes.
using ProcessLister = std::function<std::set<std::string>()>;
// Receives one warning (the display name) on the monitor thread; it must hand
// the event over to the main thread rather than touch windows itself.
using WarningSink = std::function<void(const std::string& display_name)>;
// Sleeps one second (or less, when woken to stop).
using Sleeper = std::function<void()>;

inline constexpr int blocker_sleeps_per_scan = 20;
inline constexpr std::string_view blocker_warning_event = "quillmet:blocker-warning";

// One scan: snapshot under the lock, list processes only while active with a
// non-empty list, record new matches as warned (unless the phase changed in
// the meantime) and send one warning per match. Returns the names warned.
std::vector<std::string> run_blocker_scan(GuardedBlockerState& state, const ProcessLister& lister,
                                          const WarningSink& sink);

// The thread's body: twenty sleeps with the stop flag read after each, then a
// scan; until the flag is set.
void run_blocker_monitor(std::shared_ptr<GuardedBlockerState> state,
                         std::shared_ptr<std::atomic<bool>> stop_flag, const ProcessLister& lister,
                         const WarningSink& sink, const Sleeper& sleep_one_second);

// Owns the monitor thread. The thread is joined at exit (never detached), so
// it cannot outlive what its sink uses; stopping also wakes it from its sleep.
class BlockerMonitorThread {
  public:
    BlockerMonitorThread() = default;
    BlockerMonitorThread(const BlockerMonitorThread&) = delete;
    BlockerMonitorThread& operator=(const BlockerMonitorThread&) = delete;
    ~BlockerMonitorThread();

    // Starts the thread; with no sleeper the thread sleeps one second at a
    // time and wakes early when stopped. Fails when the thread cannot start.
    Result<void> start(const BlockerMonitor& monitor, ProcessLister lister, WarningSink sink,
                       Sleeper sleeper = {});
    // Sets the stop flag and wakes the thread.
    void request_stop();
    // Waits for the thread to end (at most a second plus a scan once stopped).
    void join();
    bool running() const { return m_thread.joinable(); }

  private:
    void sleep_one_second();

    std::shared_ptr<std::atomic<bool>> m_stop_flag;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace quillmet
