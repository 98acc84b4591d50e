/*
 * Runs setup_app end to end against fakes: a FakeHost, a RecordingTray, and an environment whose
 * storage opener, process lister and main-thread dispatcher are test lambdas. Startup owns all of
 * these and the HostState built on the host. Its destructor calls shutdown_host, so the blocker
 * monitor thread stops before the queue and lambdas it uses are destroyed. The tests check the
 * data-folder plan handed to storage, the window geometry applied from the saved bounds file, and
 * the exact error text of each failing step. They also check that blocker warnings reach windows
 * only when queued tasks run on the test's own thread.
 */
#include "lib/setup.hpp"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "fake_host.hpp"
#include "temp_folder.hpp"

namespace quillmet {
namespace {

using testing::FakeHost;
using testing::FakeStorage;
using testing::TempFolder;
using testing::write_text;

class RecordingTray : public TrayHost {
  public:
    std::optional<std::string> failure;
    int created = 0;
    std::string tooltip;
    bool shown = false;
    Result<void> create_tray(const TrayModel& model) override {
        if (failure) return fail(*failure);
        ++created;
        tooltip = model.tooltip;
        return {};
    }
    bool is_shown() const override { return shown; }
};

// Tasks posted to the main thread, run when the test says so.
class MainQueue {
  public:
    MainThreadDispatch dispatcher() {
        // The lambda keeps this, so the queue must outlive every dispatcher it hands out. Tasks
        // are only stored here, never run, so whatever the monitor thread posts waits for run_all
        // on the test thread.
        return [this](std::move_only_function<void()> task) {
            {
                std::lock_guard lock(m_mutex);
                m_tasks.push_back(std::move(task));
            }
            // The notify comes after the lock is released, so a woken waiter can take the mutex at
            // once.
            m_posted.notify_all();
        };
    }
    bool wait_for_task() {
        std::unique_lock lock(m_mutex);
        // The predicate covers a task posted before the wait began, and spurious wakeups. False
        // after 20 seconds means nothing was posted.
        return m_posted.wait_for(lock, std::chrono::seconds(20),
                                 [this] { return !m_tasks.empty(); });
    }
    void run_all() {
        std::deque<std::move_only_function<void()>> tasks;
        {
            std::lock_guard lock(m_mutex);
            // The batch is swapped out and run unlocked, so a task can post again without
            // deadlocking; anything posted meanwhile waits for the next run_all.
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks) task();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::move_only_function<void()>> m_tasks;
};

// Member order matters: host precedes state, which is built on it, and main_queue precedes
// environment, whose dispatcher points into it.
struct Startup {
    TempFolder folder;
    FakeHost host;
    HostState state{host};
    RecordingTray tray;
    MainQueue main_queue;
    SetupEnvironment environment;
    std::optional<storage::DataFolderPlan> plan_seen;
    std::set<std::string> running;

    Startup() {
        // Portable layout: the executable sits in bin, so the plan's beside-executable folder is
        // expected to be bin/data.
        environment.executable_path = folder / "bin" / "quillmet";
        environment.application_data_folder = folder / "share" / "app.quillmet.Quillmet";
        environment.distribution = config::Distribution::portable;
        environment.open_storage =
            [this](const storage::DataFolderPlan& plan) -> Result<std::unique_ptr<StorageService>> {
            plan_seen = plan;
            auto storage = std::make_unique<FakeStorage>();
            storage->folder = plan.user_folder;
            return storage;
        };
        environment.tray = &tray;
        environment.dispatch_to_main = main_queue.dispatcher();
        // Reads running at each scan, so a test may set it after construction.
        environment.list_processes = [this] { return running; };
        // A 1 ms pause keeps the monitor loop scanning often, so tests see its work quickly.
        environment.monitor_sleeper = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    // shutdown_host stops the monitor thread, as the warning test below checks. So no scan can
    // call list_processes or post to main_queue while the members they capture are being
    // destroyed.
    ~Startup() { shutdown_host(state); }

    std::filesystem::path bounds_file() const {
        return folder / "share" / "app.quillmet.Quillmet" / "data" / "window-bounds.json";
    }
    Result<void> run() { return setup_app(state, environment); }
};

TEST(Setup, RegistersTheStatesStartsTheMonitorAndTheTray) {
    Startup startup;
    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(startup.plan_seen);
    // Worked example: executable folder/bin/quillmet gives folder/bin/data beside it; the user
    // folder is the application data folder plus data.
    EXPECT_EQ(startup.plan_seen->beside_executable, startup.folder / "bin" / "data");
    EXPECT_EQ(startup.plan_seen->user_folder,
              startup.folder / "share" / "app.quillmet.Quillmet" / "data");
    EXPECT_TRUE(startup.state.storage);
    ASSERT_TRUE(startup.state.bounds);
    EXPECT_EQ(startup.state.bounds->path, startup.bounds_file());
    ASSERT_TRUE(startup.state.blocker);
    EXPECT_TRUE(startup.state.monitor_thread.running());
    EXPECT_EQ(startup.tray.created, 1);
    EXPECT_EQ(startup.state.tray, &startup.tray);
    EXPECT_EQ(startup.tray.tooltip, "Quillmet - Temporizadores & Productividad");
    // No panel has taken the icon yet: the pages hear that there is no tray
    // until one does.
    EXPECT_EQ(
        startup.host.states,
        (std::vector<std::pair<std::string, nlohmann::json>>{{"quillmet:tray-shown", false}}));
}

// Started from a menu, the user reads only this (in the start-up dialog):
// it must say which folder to look at.
TEST(Setup, AFolderThatCannotBeUsedIsNamedInTheError) {
    Startup startup;
    startup.environment.open_storage = [](const auto&) -> Result<std::unique_ptr<StorageService>> {
        // The storage error text is expected inside the message, after the user folder's path and
        // before the closing advice.
        return fail("Permission denied (os error 13)");
    };
    auto result = startup.run();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "No se pudo usar la carpeta de datos " +
                  (startup.folder / "share" / "app.quillmet.Quillmet" / "data").string() +
                  ": Permission denied (os error 13). Comprueba que la carpeta es tuya y que se "
                  "puede escribir en ella.");
    // A failed open leaves no storage registered in the state.
    EXPECT_FALSE(startup.state.storage);
}

TEST(Setup, TheInstalledProgramLooksOnlyInTheUsersFolder) {
    // Installed under /usr, the program's own folder is neither tested nor
    // needed: not even a program path that cannot be read stops it.
    Startup startup;
    startup.environment.distribution = config::Distribution::installed;
    // When installed, the executable path is not consulted: even an error here must let setup
    // succeed, and the plan carries no beside-executable folder.
    startup.environment.executable_path = fail("sin ruta del ejecutable");
    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(startup.plan_seen);
    EXPECT_EQ(startup.plan_seen->beside_executable, std::nullopt);
    EXPECT_EQ(startup.plan_seen->user_folder,
              startup.folder / "share" / "app.quillmet.Quillmet" / "data");
    EXPECT_EQ(startup.state.bounds->path, startup.bounds_file());
}

TEST(Setup, ThePortableProgramIsWhatThisBuildIsByDefault) {
    // The test build is a portable one: nothing sets QUILLMET_INSTALLED.
    EXPECT_EQ(SetupEnvironment{}.distribution, config::Distribution::portable);
}

TEST(Setup, WithoutSavedBoundsOnlyMinimumSizesAndKeepingOnScreen) {
    Startup startup;
    // This work area is 560 tall, below the 640 minimum height expected on the 984-tall monitor
    // further down. So main's minimum height is expected to shrink to 560, and main is sized to
    // the whole work area.
    startup.host.monitor_list[0].work_area = WorkArea{0, 0, 1024, 560};
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(startup.host.windows["main"].minimum, (WindowSize{940, 560}));
    EXPECT_EQ(startup.host.windows["mini"].minimum, (WindowSize{260, 150}));
    EXPECT_EQ(startup.host.windows["main"].size, (WindowSize{1024, 560}));
    EXPECT_FALSE(std::filesystem::exists(startup.bounds_file())) << "setup writes no bounds";
}

TEST(Setup, RestoresSavedBoundsThenMaximizesAndClampsMini) {
    Startup startup;
    // Both windows are saved as maximized, and mini's saved size is smaller than its 260 by 150
    // minimum.
    write_text(startup.bounds_file(),
               R"({"main":{"x":50,"y":60,"width":1000,"height":700,"maximized":true},)"
               R"("mini":{"x":10,"y":20,"width":200,"height":100,"maximized":true}})");
    ASSERT_TRUE(startup.run());
    std::vector<std::string> main_calls;
    // Keeps only main's calls, so their order is checked apart from mini's: minimum, size and
    // position are applied before a second monitors query and the maximize.
    for (const std::string& call : startup.host.calls) {
        if (call.ends_with(" main")) main_calls.push_back(call);
    }
    EXPECT_EQ(main_calls,
              (std::vector<std::string>{"monitors main", "set_minimum_size main", "set_size main",
                                        "set_position main", "monitors main", "maximize main"}));
    EXPECT_EQ(startup.host.windows["main"].position, (WindowPosition{50, 60}));
    // Mini's saved 200 by 100 is raised to its minimum, its position is kept, and its maximized
    // flag is not applied.
    EXPECT_EQ(startup.host.windows["mini"].size, (WindowSize{260, 150}));
    EXPECT_EQ(startup.host.windows["mini"].position, (WindowPosition{10, 20}));
    EXPECT_FALSE(startup.host.windows["mini"].maximized);
}

TEST(Setup, BoundsOfAMonitorNoLongerThereComeOntoTheFirst) {
    Startup startup;
    // The left monitor spans x 0 to 1280 and the right one 1280 to 3200, so the saved x of 4000
    // lies on neither.
    startup.host.monitor_list = {MonitorInfo{"left", WorkArea{0, 0, 1280, 984}, 1.0},
                                 MonitorInfo{"right", WorkArea{1280, 0, 1920, 1040}, 1.0}};
    write_text(startup.bounds_file(), R"({"main":{"x":4000,"y":100,"width":1600,"height":900}})");
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(startup.host.windows["main"].minimum, (WindowSize{940, 640}));
    // Worked example: width 1600 is cut to the first monitor's 1280. Height 900 fits its 984, but
    // y 100 would end at 1000, so y becomes 984 - 900 = 84 and x the monitor's left edge.
    EXPECT_EQ(startup.host.windows["main"].size, (WindowSize{1280, 900}));
    EXPECT_EQ(startup.host.windows["main"].position, (WindowPosition{0, 84}));
}

TEST(Setup, KeepsOnScreenWhatItAskedForEvenBeforeTheWindowManagerAnswers) {
    Startup startup;
    // The fake applies requested geometry only when apply_window_manager runs, so setup cannot
    // read back where the window ended up.
    startup.host.delayed_geometry = true;
    write_text(startup.bounds_file(), R"({"main":{"x":4000,"y":100,"width":800,"height":600}})");
    ASSERT_TRUE(startup.run());
    startup.host.apply_window_manager();
    // x 4000 is pulled back to 1120, so the 800-wide window ends at 1920. set_position is expected
    // twice.
    EXPECT_EQ(startup.host.windows["main"].position, (WindowPosition{1120, 100}));
    EXPECT_EQ(startup.host.calls_named("set_position").size(), 2u);
}

TEST(Setup, NoMonitorsLeavesMainWithoutMinimumSize) {
    Startup startup;
    startup.host.monitor_list.clear();
    ASSERT_TRUE(startup.run());
    // With no monitor to measure, no minimum is set and main is expected at 100, 100.
    EXPECT_EQ(startup.host.windows["main"].minimum, (WindowSize{0, 0}));
    EXPECT_EQ(startup.host.windows["main"].position, (WindowPosition{100, 100}));
}

TEST(Setup, StopsAtTheFirstFailureWithItsText) {
    struct Case {
        const char* expected;
        std::function<void(Startup&)> arrange;
    };
    // There is one case per step that can fail, each on a fresh Startup. The error text must come
    // back verbatim, with nothing added around it.
    const Case cases[] = {
        {"No se pudo determinar la carpeta del ejecutable",
         [](Startup& s) { s.environment.executable_path = std::filesystem::path("quillmet"); }},
        {"sin carpeta",
         [](Startup& s) { s.environment.application_data_folder = fail("sin carpeta"); }},
        {"sin bandeja", [](Startup& s) { s.tray.failure = "sin bandeja"; }},
        {"No se encontró la ventana principal", [](Startup& s) { s.host.windows.erase("main"); }},
        {"No se encontró la ventana mini", [](Startup& s) { s.host.windows.erase("mini"); }},
        {"pantallas", [](Startup& s) { s.host.failures["monitors main"] = "pantallas"; }},
        {"mínimo", [](Startup& s) { s.host.failures["set_minimum_size mini"] = "mínimo"; }},
    };
    for (const Case& c : cases) {
        Startup startup;
        c.arrange(startup);
        auto result = startup.run();
        // The expected text is streamed on failure to show which case broke.
        ASSERT_FALSE(result) << c.expected;
        EXPECT_EQ(result.error().message, c.expected);
    }
}

TEST(Setup, WarningsReachEveryWindowThroughTheMainThread) {
    Startup startup;
    startup.running = {"discord.exe"};
    ASSERT_TRUE(startup.run());
    // Arms the monitor; its thread's next scan finds discord.exe and must post the warning through
    // dispatch_to_main.
    sync_blocker_monitor(*startup.state.blocker, {true, "phase", {"Discord"}});
    // Blocks the test thread for up to 20 seconds, until the monitor thread has posted.
    ASSERT_TRUE(startup.main_queue.wait_for_task());
    EXPECT_TRUE(startup.host.emitted.empty()) << "nothing is emitted off the main thread";
    startup.main_queue.run_all();
    ASSERT_EQ(startup.host.emitted.size(), 1u);
    EXPECT_EQ(startup.host.emitted[0].first, "quillmet:blocker-warning");
    EXPECT_EQ(startup.host.emitted[0].second, nlohmann::json("discord"));

    // After shutdown the monitor thread has stopped, so the queue can gain nothing more; running
    // what is left must not add a second warning.
    shutdown_host(startup.state);
    EXPECT_FALSE(startup.state.monitor_thread.running());
    startup.main_queue.run_all();
    EXPECT_EQ(startup.host.emitted.size(), 1u) << "one warning per application and key";
}

TEST(Setup, AWarningFoundWhileStoppingIsNotHandedOver) {
    Startup startup;
    startup.running = {"discord.exe"};
    // The program starts to end while the scan lists the processes: its main
    // loop may already be gone, so nothing of that scan is queued for it.
    startup.environment.list_processes = [&startup] {
        // Raising the stop flag inside list_processes makes shutdown begin mid-scan; the scan
        // still returns a list that would otherwise cause a warning.
        startup.state.blocker->stop_flag->store(true);
        return startup.running;
    };
    ASSERT_TRUE(startup.run());
    sync_blocker_monitor(*startup.state.blocker, {true, "phase", {"Discord"}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls for up to 20 seconds, because only the monitor thread's scan sets the flag.
    while (!startup.state.blocker->stop_flag->load() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(startup.state.blocker->stop_flag->load()) << "the scan never listed";
    // Joining waits for the scan under way to finish.
    shutdown_host(startup.state);
    // Running whatever is queued shows that the scan posted nothing after it saw the flag.
    startup.main_queue.run_all();
    EXPECT_TRUE(startup.host.emitted.empty());
}

TEST(Setup, UserDataFolderFollowsXdgDataHome) {
    // A later setenv may invalidate getenv's pointer, so HOME's value is copied before it is
    // changed.
    const char* old_home = std::getenv("HOME");
    std::string saved_home = old_home ? old_home : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
    // An absolute XDG_DATA_HOME is used as is, with the application id appended.
    EXPECT_EQ(*user_data_folder("app.quillmet.Quillmet"), "/tmp/xdg-data/app.quillmet.Quillmet");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_DATA_HOME is ignored, and the folder falls back to HOME/.local/share.
    EXPECT_EQ(*user_data_folder("id"), "/home/someone/.local/share/id");
    // Without HOME (a session started by a service manager, say) the home
    // folder comes from the password database, as it does for the storage.
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    Result<std::filesystem::path> without_home = user_data_folder("id");
    ASSERT_TRUE(without_home) << without_home.error().message;
    EXPECT_EQ(*without_home, std::filesystem::path(entry->pw_dir) / ".local" / "share" / "id");
    // Only HOME is restored; XDG_DATA_HOME stays unset afterwards.
    if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
    // The test binary's own executable path must resolve.
    EXPECT_TRUE(current_executable_path());
}

}  // namespace
}  // namespace quillmet
