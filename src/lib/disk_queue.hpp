#pragma once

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
    // Finishes, dropping what is still queued: a queue that was never
    // finished at exit belongs to a start that did not get that far.
    ~DiskQueue();

    // Starts the thread; fails when no thread can be had.
    Result<void> start();
    bool running() const { return m_thread.joinable(); }
    // Whether `finish` has begun: from then on nothing new is queued.
    bool finishing();

    // Queues the job behind every job posted before it.
    void post(Job job);

    // What `finish` does with the jobs that have not started.
    enum class QueuedJobs {
        // Every one runs first, however long the disk takes: a save the page
        // was told of is on disk when the program ends, and a slow disk
        // delays the end instead of losing it.
        run,
        // Only the job under way ends (a write cannot be cut short).
        drop,
    };

    // At exit, on the main thread once the loop has ended: the thread runs
    // or drops what is queued, then ends and is joined. Dropped jobs are
    // destroyed here, on the calling thread, so what they hold (a page's
    // pending reply) goes where it was made.
    void finish(QueuedJobs queued);

  private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    QueuedJobs m_queued_at_stop = QueuedJobs::run;
    std::thread m_thread;
};

}  // namespace quillmet
