// The program's commands over a running disk thread, as the bridge calls
// them: the storage commands wait for the disk in arrival order, the window
// commands answer meanwhile, every answer comes on the main thread, and at
// exit the queued saves are finished before the thread is joined.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_host.hpp"
#include "lib/command_table.hpp"
#include "lib/window_control.hpp"
#include "temp_folder.hpp"

namespace quillmet::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The main thread's loop as the test runs it: tasks posted from the disk
// thread wait here until the test runs them, on the test's own thread.
class MainLoop {
  public:
    MainThreadDispatch dispatcher() {
        return [this](std::move_only_function<void()> task) {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
            m_posted.notify_all();
        };
    }
    // Runs posted tasks until the condition holds (or twenty seconds pass).
    template <typename Condition>
    bool run_until(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!condition()) {
            std::move_only_function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                if (!m_posted.wait_until(lock, deadline, [this] { return !m_tasks.empty(); })) {
                    return false;
                }
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
        return true;
    }
    void run_posted() {
        run_until([this] {
            std::lock_guard lock(m_mutex);
            return m_tasks.empty();
        });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::move_only_function<void()>> m_tasks;
};

// A storage whose saves can be held at a gate, as a write behind a slow
// fsync is: it keeps the merged settings so that a load shows what the saves
// before it stored, and notes the thread of every call.
class SlowStorage : public StorageService {
  public:
    void hold_saves() {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release_saves() {
        std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }
    bool save_is_waiting() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [this] { return m_waiting > 0; });
    }
    std::vector<json> saved() {
        std::lock_guard lock(m_mutex);
        return m_saved;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

    std::string load_response_json() override {
        std::lock_guard lock(m_mutex);
        m_threads.push_back(std::this_thread::get_id());
        return json{{"success", true}, {"data", {{"settings", m_settings}}}}.dump();
    }
    std::string save_response_json(storage::SaveRequest request, SaveReply) override {
        const json& data = request.data;
        std::unique_lock lock(m_mutex);
        m_threads.push_back(std::this_thread::get_id());
        ++m_waiting;
        m_changed.notify_all();
        // Bounded, so that a fault that makes the test wait on its own
        // thread fails the test instead of hanging it.
        m_changed.wait_for(lock, 20s, [this] { return !m_held; });
        --m_waiting;
        m_saved.push_back(data);
        if (data.contains("settings")) m_settings.update(data.at("settings"));
        return R"({"success":true})";
    }
    Result<std::filesystem::path> data_folder() override { return std::filesystem::path("/"); }
    Result<void> open_data_folder() override { return {}; }
    bool tray_setting_enabled(TraySetting setting) override {
        std::lock_guard lock(m_mutex);
        m_threads.push_back(std::this_thread::get_id());
        const char* key =
            setting == TraySetting::minimize_to_tray ? "minimizeToTray" : "closeToTray";
        return !(m_settings.contains(key) && m_settings.at(key) == false);
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_waiting = 0;
    json m_settings = json::object();
    std::vector<json> m_saved;
    std::vector<std::thread::id> m_threads;
};

// The answers the page got, in the order they came, with their threads.
struct Answers {
    std::vector<std::pair<std::string, Result<std::string>>> received;
    std::vector<std::thread::id> threads;

    shell::CommandReply reply_for(std::string name) {
        return shell::CommandReply([this, name = std::move(name)](Result<std::string> answer) {
            received.emplace_back(name, std::move(answer));
            threads.push_back(std::this_thread::get_id());
        });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& [name, answer] : received) found.push_back(name);
        return found;
    }
    const Result<std::string>* find(std::string_view name) const {
        for (const auto& [entry, answer] : received) {
            if (entry == name) return &answer;
        }
        return nullptr;
    }
};

struct RunningProgram {
    TempFolder folder;
    FakeHost host;
    HostState state{host};
    SlowStorage* storage = nullptr;
    MainLoop loop;
    Answers answers;

    RunningProgram() {
        auto owned = std::make_unique<SlowStorage>();
        storage = owned.get();
        state.storage = std::move(owned);
        state.bounds = WindowBoundsStore{folder / "window-bounds.json"};
        state.dispatch_to_main = loop.dispatcher();
        EXPECT_TRUE(state.disk.start());
    }
    ~RunningProgram() {
        storage->release_saves();
        shutdown_host(state);
        loop.run_posted();
    }

    // Calls the command as the bridge does, under a name for its answer.
    void call(std::string name, std::string_view command, json args = json::object()) {
        CommandContext context{state, "main"};
        const CommandBody body{std::move(args)};
        std::optional<CommandStart> started = start_command(context, command, body);
        ASSERT_TRUE(started) << command;
        answer_command(state, std::move(*started), answers.reply_for(std::move(name)));
    }
    bool answered(std::size_t count) {
        return loop.run_until([&] { return answers.received.size() >= count; });
    }
};

TEST(CommandsOnTheDiskThread, AWindowCommandAnswersWhileASaveWaitsForTheDisk) {
    RunningProgram program;
    program.storage->hold_saves();
    program.call("save", "save_storage_data", {{"data", {{"tasks", json::array()}}}});
    ASSERT_TRUE(program.storage->save_is_waiting());

    // The main thread is free: these answer at once, before the save.
    program.call("version", "get_app_version");
    program.call("maximized", "is_window_maximized");
    program.call("title", "set_window_title", {{"title", "Quillmet"}});
    EXPECT_EQ(program.answers.names(), (std::vector<std::string>{"version", "maximized", "title"}));
    EXPECT_EQ(program.host.windows["main"].title, "Quillmet");

    program.storage->release_saves();
    ASSERT_TRUE(program.answered(4));
    EXPECT_EQ(program.answers.names().back(), "save");
    const Result<std::string>* saved = program.answers.find("save");
    ASSERT_TRUE(saved && *saved) << "no answer";
    EXPECT_EQ(**saved, R"({"success":true})");
    for (std::thread::id thread : program.answers.threads) {
        EXPECT_EQ(thread, std::this_thread::get_id()) << "answered off the main thread";
    }
    for (std::thread::id thread : program.storage->threads()) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "storage called on the main thread";
    }
}

TEST(CommandsOnTheDiskThread, StorageCommandsRunAndAnswerInArrivalOrder) {
    RunningProgram program;
    program.storage->hold_saves();
    program.call("save 1", "save_storage_data", {{"data", {{"settings", {{"n", 1}}}}}});
    ASSERT_TRUE(program.storage->save_is_waiting());
    program.call("save 2", "save_storage_data",
                 {{"data", {{"settings", {{"n", 2}}}}}, {"includeData", false}});
    program.call("load", "get_storage_data");
    program.call("save 3", "save_storage_data", {{"data", {{"settings", {{"n", 3}}}}}});
    program.storage->release_saves();
    ASSERT_TRUE(program.answered(4));

    EXPECT_EQ(program.answers.names(),
              (std::vector<std::string>{"save 1", "save 2", "load", "save 3"}));
    std::vector<json> saved = program.storage->saved();
    ASSERT_EQ(saved.size(), 3u);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(saved[n - 1]["settings"]["n"], n);
    // The load came after the second save and before the third: it shows the
    // second's value, never one from before it nor the one queued after it.
    const Result<std::string>* load = program.answers.find("load");
    ASSERT_TRUE(load && *load);
    EXPECT_EQ(json::parse(**load)["data"]["settings"]["n"], 2);
}

TEST(CommandsOnTheDiskThread, MinimizeAndCloseObeyASettingSavedJustBefore) {
    RunningProgram program;
    program.storage->hold_saves();
    program.call("save", "save_storage_data",
                 {{"data", {{"settings", {{"minimizeToTray", false}, {"closeToTray", false}}}}}});
    ASSERT_TRUE(program.storage->save_is_waiting());
    program.call("minimize", "minimize_window");
    // Closing main while the save waits: the program is told nothing yet.
    EXPECT_EQ(handle_window_event(program.state, "main",
                                  WindowEvent{WindowEventKind::close_requested, {}, {}}),
              CloseResponse::prevent);
    EXPECT_TRUE(program.host.calls_named("minimize").empty());
    EXPECT_FALSE(program.host.exit_code);

    program.storage->release_saves();
    ASSERT_TRUE(program.answered(2));
    ASSERT_TRUE(program.loop.run_until([&] { return program.host.exit_code.has_value(); }));
    // Switched off by the save before them: minimize minimizes, close ends.
    EXPECT_EQ(program.host.calls_named("minimize"), std::vector<std::string>{"minimize main"});
    EXPECT_TRUE(program.host.calls_named("hide").empty());
    EXPECT_EQ(program.host.exit_code, 0);
    // And the bounds of main were written on the way out.
    EXPECT_TRUE(std::filesystem::exists(program.folder / "window-bounds.json"));
}

TEST(CommandsOnTheDiskThread, WindowStateReadsBackTheBoundsQueuedBeforeIt) {
    RunningProgram program;
    program.storage->hold_saves();
    program.call("save", "save_storage_data", {{"data", json::object()}});
    ASSERT_TRUE(program.storage->save_is_waiting());
    // Moves while the disk is busy: only the last one needs writing.
    for (int x : {10, 20, 30}) {
        program.host.windows["main"].position = WindowPosition{x, 40};
        handle_window_event(program.state, "main",
                            WindowEvent{WindowEventKind::moved, WindowPosition{x, 40}, {}});
    }
    program.call("state", "load_window_state");
    EXPECT_FALSE(std::filesystem::exists(program.folder / "window-bounds.json"));
    program.storage->release_saves();
    ASSERT_TRUE(program.answered(2));
    EXPECT_EQ(program.answers.names(), (std::vector<std::string>{"save", "state"}));
    const Result<std::string>* state = program.answers.find("state");
    ASSERT_TRUE(state && *state);
    EXPECT_EQ(json::parse(**state)["x"], 30);
}

TEST(CommandsOnTheDiskThread, AtExitQueuedSavesAreWrittenBeforeTheThreadIsJoined) {
    RunningProgram program;
    program.storage->hold_saves();
    for (int n = 1; n <= 3; ++n) {
        program.call("save " + std::to_string(n), "save_storage_data",
                     {{"data", {{"settings", {{"n", n}}}}}});
    }
    ASSERT_TRUE(program.storage->save_is_waiting());
    std::thread disk_frees_up([&] {
        while (!program.state.disk.finishing()) std::this_thread::yield();
        program.storage->release_saves();
    });
    shutdown_host(program.state);
    disk_frees_up.join();
    EXPECT_FALSE(program.state.disk.running());
    EXPECT_EQ(program.storage->saved().size(), 3u);
    // Their answers wait for a loop that has ended; run, or dropped, they
    // are let go on the main thread.
    program.loop.run_posted();
    EXPECT_EQ(program.answers.names(), (std::vector<std::string>{"save 1", "save 2", "save 3"}));
}

TEST(CommandsOnTheDiskThread, AReplyDroppedAtExitSaysNoAnswerCame) {
    RunningProgram program;
    program.storage->hold_saves();
    program.call("save 1", "save_storage_data", {{"data", json::object()}});
    ASSERT_TRUE(program.storage->save_is_waiting());
    program.call("save 2", "save_storage_data", {{"data", json::object()}});
    std::thread disk_frees_up([&] {
        while (!program.state.disk.finishing()) std::this_thread::yield();
        program.storage->release_saves();
    });
    // Dropped: the save under way ends, the next never starts.
    program.state.disk.finish(DiskQueue::QueuedJobs::drop);
    disk_frees_up.join();
    EXPECT_EQ(program.storage->saved().size(), 1u);
    const Result<std::string>* dropped = program.answers.find("save 2");
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(*dropped);
    EXPECT_EQ(program.answers.threads.back(), std::this_thread::get_id());
}

}  // namespace
}  // namespace quillmet::testing
