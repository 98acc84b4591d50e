#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/result.hpp"

namespace quillmet {

// The one thread on which the program calls the file system while the window
// runs: the storage commands and the reads of the tray settings through the
// storage, the window bounds file, the user's import and export files, and
// the shell's own file work (the autostart entry). A write that waits for a
// slow disk (an fsync behind a large copy takes seconds) then holds up only
// the jobs queued behind it, never the main loop that draws the windows and
// answers the page.
//
// Jobs run one at a time in the order they were posted, so a job sees what
// every job posted before it wrote (a load after a save reads the save). A job
// that has something to tell the main thread posts it there itself, through
// the program's one dispatch function; it touches no GLib or GTK object here.
//
// Until `start` (and in set-ups that never start it, such as the tests of the
// logic), and once `finish` has joined the thread, a job runs in the caller at
// once: the same order, without a thread.
class DiskQueue {
  public:
    using Job = std::move_only_function<void()>;

    DiskQueue() = default;
    DiskQueue(const DiskQueue&) = delete;
    DiskQueue& operator=(const DiskQueue&) = delete;
    // Finishes as `finish` with no time for what is still queued.
    ~DiskQueue();

    // Starts the thread; fails when no thread can be had.
    Result<void> start();
    bool running() const { return m_thread.joinable(); }
    // Whether `finish` has begun: from then on nothing new is queued.
    bool finishing();

    // Queues the job behind every job posted before it.
    void post(Job job);

    // At exit, on the main thread once the loop has ended: the thread runs
    // what is queued while `limit` lasts (a job under way when it runs out is
    // finished, as a write cannot be cut short), then ends and is joined.
    // Jobs it did not start are dropped here, on the calling thread, so what
    // they hold (a page's pending reply) goes where it was made.
    void finish(std::chrono::steady_clock::duration limit);

    // What `finish` gives the queued saves at exit: enough for a whole save
    // of a long history on a slow disk, short enough that a disk that hangs
    // does not keep the program from ending for good.
    static constexpr std::chrono::seconds exit_limit{10};

  private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

}  // namespace quillmet
