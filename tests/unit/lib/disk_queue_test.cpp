// The disk thread: its order, what the main thread may do while a job waits
// on a slow disk, and what happens to queued work at exit. The commands'
// tests (command_disk_order_test.cpp) build on it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/disk_queue.hpp"

namespace quillmet {
namespace {

using namespace std::chrono_literals;

// A gate a job waits at until the test opens it: a write stuck in an fsync.
class Gate {
  public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits until a job stands at the gate.
    bool reached() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [this] { return m_waiting; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_open = false;
};

// What ran, in order, and on which thread; safe from both threads.
class Log {
  public:
    void add(int entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }
    bool wait_for_count(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_entries.size() >= count; });
    }
    std::vector<int> entries() {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_entries;
    std::vector<std::thread::id> m_threads;
};

// Notes where it was destroyed: a job that holds it was dropped (or ran) there.
struct DropWitness {
    Log* log = nullptr;
    int entry = 0;
    DropWitness(Log& target, int value) : log(&target), entry(value) {}
    DropWitness(DropWitness&& other) noexcept
        : log(std::exchange(other.log, nullptr)), entry(other.entry) {}
    DropWitness(const DropWitness&) = delete;
    ~DropWitness() {
        if (log) log->add(entry);
    }
};

TEST(DiskQueue, JobsRunInPostingOrderOffTheCallersThreadWhileItGoesOn) {
    DiskQueue queue;
    ASSERT_TRUE(queue.start());
    Gate gate;
    Log log;
    queue.post([&] {
        gate.wait();
        log.add(1);
    });
    for (int entry = 2; entry <= 5; ++entry) queue.post([&log, entry] { log.add(entry); });
    // The first job waits on its "disk"; the caller is not held up by it.
    ASSERT_TRUE(gate.reached());
    EXPECT_TRUE(log.entries().empty());
    gate.open();
    ASSERT_TRUE(log.wait_for_count(5));
    EXPECT_EQ(log.entries(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (std::thread::id thread : log.threads()) EXPECT_NE(thread, std::this_thread::get_id());
    queue.finish(DiskQueue::QueuedJobs::run);
}

TEST(DiskQueue, WithoutAThreadAJobRunsInTheCallerAtOnce) {
    DiskQueue queue;
    Log log;
    queue.post([&] { log.add(1); });
    EXPECT_EQ(log.entries(), std::vector<int>{1});
    EXPECT_EQ(log.threads().front(), std::this_thread::get_id());

    // And again once the thread has been joined at exit.
    ASSERT_TRUE(queue.start());
    queue.finish(DiskQueue::QueuedJobs::run);
    EXPECT_FALSE(queue.running());
    queue.post([&] { log.add(2); });
    EXPECT_EQ(log.entries(), (std::vector<int>{1, 2}));
    EXPECT_EQ(log.threads().back(), std::this_thread::get_id());
}

TEST(DiskQueue, FinishRunsWhatIsQueuedBeforeJoiningHoweverLongTheDiskTakes) {
    // How long the job under way still holds the disk once the end began:
    // no time, and longer than an end was once allowed to last (ten
    // seconds, after which what was queued was dropped).
    for (const std::chrono::seconds busy : {0s, 11s}) {
        SCOPED_TRACE(busy.count());
        DiskQueue queue;
        ASSERT_TRUE(queue.start());
        Gate gate;
        Log log;
        queue.post([&] {
            gate.wait();
            log.add(1);
        });
        queue.post([&] { log.add(2); });
        queue.post([&] { log.add(3); });
        ASSERT_TRUE(gate.reached());
        std::thread disk([&] {
            while (!queue.finishing()) std::this_thread::yield();
            const auto free_again = std::chrono::steady_clock::now() + busy;
            while (std::chrono::steady_clock::now() < free_again) {
                std::this_thread::sleep_for(50ms);
            }
            gate.open();
        });
        queue.finish(DiskQueue::QueuedJobs::run);
        disk.join();
        // Every queued job ran before finish came back: none is left to a
        // thread that outlives what it uses, and no save is lost.
        EXPECT_EQ(log.entries(), (std::vector<int>{1, 2, 3}));
        EXPECT_FALSE(queue.running());
    }
}

TEST(DiskQueue, DroppedJobsAreDroppedOnTheFinishingThread) {
    Log ran;
    Log dropped;
    {
        DiskQueue queue;
        ASSERT_TRUE(queue.start());
        Gate gate;
        queue.post([&] {
            gate.wait();
            ran.add(1);
        });
        queue.post([&ran, witness = DropWitness(dropped, 2)] { ran.add(2); });
        queue.post([&ran, witness = DropWitness(dropped, 3)] { ran.add(3); });
        ASSERT_TRUE(gate.reached());
        std::thread opener([&] {
            while (!queue.finishing()) std::this_thread::yield();
            gate.open();
        });
        // The job under way is finished, the rest never start.
        queue.finish(DiskQueue::QueuedJobs::drop);
        opener.join();
    }
    EXPECT_EQ(ran.entries(), std::vector<int>{1});
    EXPECT_EQ(dropped.entries(), (std::vector<int>{2, 3}));
    for (std::thread::id thread : dropped.threads()) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(DiskQueue, AJobThatThrowsLeavesTheQueueRunning) {
    DiskQueue queue;
    ASSERT_TRUE(queue.start());
    Log log;
    queue.post([] { throw std::runtime_error("disco roto"); });
    queue.post([&] { log.add(1); });
    ASSERT_TRUE(log.wait_for_count(1));
    queue.finish(DiskQueue::QueuedJobs::run);
}

}  // namespace
}  // namespace quillmet
