/*
 * Runs posted jobs one at a time on a worker thread, in posting order, or inline in the caller
 * while no thread runs or once finishing has begun. `post` and the worker share the deque and the
 * stop flag under one mutex, and the condition variable wakes the worker. `finish` sets the stop
 * mode, joins the thread, and destroys the jobs left over on the caller's thread. Every job runs
 * through `run_guarded`, so an exception is logged to stderr rather than ending the thread.
 */
#include "lib/disk_queue.hpp"

#include <cstdio>
#include <exception>
#include <system_error>

#include "base/system_error_text.hpp"

namespace quillmet {
namespace {

void run_guarded(DiskQueue::Job& job) {
    try {
        job();
    } catch (const std::exception& error) {
        // A job answers its own failures; one that throws still must not end
        // the thread (and with it every save queued behind it).
        std::fprintf(stderr, "Quillmet: una tarea de disco falló: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillmet: una tarea de disco falló\n");
    }
}

}  // namespace

DiskQueue::~DiskQueue() { finish(QueuedJobs::drop); }

Result<void> DiskQueue::start() {
    // Calling it while running does nothing; after a `finish` it clears the stop flag so that jobs
    // queue again.
    if (m_thread.joinable()) return {};
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        return fail(system_error_text(error.code()));
    }
    return {};
}

bool DiskQueue::finishing() {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

void DiskQueue::post(Job job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_thread.joinable() && !m_stopping) {
            m_jobs.push_back(std::move(job));
            m_wake.notify_one();
            return;
        }
    }
    // Outside the lock: a job run inline may post again without deadlocking.
    run_guarded(job);
}

void DiskQueue::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // The wait returns with an empty deque only when stopping, so the thread ends once the
            // queue has drained.
            if (m_jobs.empty()) return;
            // In drop mode the thread ends with jobs still queued; `finish` then destroys them.
            if (m_stopping && m_queued_at_stop == QueuedJobs::drop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        run_guarded(job);
    }
}

void DiskQueue::finish(QueuedJobs queued) {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queued_at_stop = queued;
        m_wake.notify_one();
    }
    m_thread.join();
    // Jobs are swapped out under the lock and destroyed outside it, so a job's destructor that
    // posts cannot deadlock.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_jobs);
    }
    // Destroyed here, on the caller's thread, in the order they were posted.
    while (!dropped.empty()) dropped.pop_front();
}

}  // namespace quillmet
