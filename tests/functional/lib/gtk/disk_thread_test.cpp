// The program's storage commands on its disk thread, called from a real page
// through the real bridge: while a save waits on the disk the window answers
// every other call, the calls behind the save wait for it in order, and the
// load after the save reads what it stored; and a display that goes away
// leaves the saves queued then written.
#include <gtest/gtest.h>
#include <signal.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "functional/lib/gtk/commands_support.hpp"

namespace quillmet::program_test {
namespace {

using nlohmann::json;
using shell_test::run_script;
using shell_test::TestProcess;
using shell_test::wait_until;

// Holds the saves that reach it, as a write stuck behind a slow fsync would,
// until the test lets them through.
class DiskGate {
  public:
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_closed = false;
        m_changed.notify_all();
    }
    void pass() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, [this] { return !m_closed; });
        --m_waiting;
    }
    bool someone_waits() {
        std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_waiting = 0;
};

// The program's own storage, with its saves held at the gate.
class GatedStorage : public StorageService {
  public:
    GatedStorage(std::unique_ptr<StorageService> storage, std::shared_ptr<DiskGate> gate)
        : m_storage(std::move(storage)), m_gate(std::move(gate)) {}

    std::string load_response_json() override { return m_storage->load_response_json(); }
    std::string save_response_json(storage::SaveRequest request, SaveReply reply) override {
        m_gate->pass();
        return m_storage->save_response_json(std::move(request), reply);
    }
    Result<std::filesystem::path> data_folder() override { return m_storage->data_folder(); }
    Result<void> open_data_folder() override { return m_storage->open_data_folder(); }
    bool tray_setting_enabled(TraySetting setting) override {
        return m_storage->tray_setting_enabled(setting);
    }

  private:
    std::unique_ptr<StorageService> m_storage;
    std::shared_ptr<DiskGate> m_gate;
};

gtk::ProgramSeams gated_seams(std::shared_ptr<DiskGate> gate) {
    gtk::ProgramSeams seams;
    seams.wrap_storage = [gate](std::unique_ptr<StorageService> storage) {
        return std::make_unique<GatedStorage>(std::move(storage), gate);
    };
    return seams;
}

bool settled(WebKitWebView* view, std::string_view name) {
    auto done = run_script(view, "return window.settled.includes(" + json(name).dump() + ");");
    return done && *done == true;
}

TEST(ProgramDiskThread, TheWindowAnswersWhileASaveWaitsAndTheLoadAfterItReadsIt) {
    ProgramFolder folder;
    auto gate = std::make_shared<DiskGate>();
    run_program(
        folder,
        [&](shell::gtk::DesktopShell& shell) {
            WebKitWebView* main = shell.view("main");
            listen(main, "probe");
            gate->close();
            // Three calls in a row, none awaited: a save, a load, a second save.
            ASSERT_TRUE(run_script(main, R"(
                window.settled = [];
                const track = (name, call) =>
                    call.then((reply) => { window.settled.push(name); return reply; });
                window.saving = track("save", window.call("save_storage_data",
                    { data: { settings: { theme: "ocean" } }, includeData: false }));
                window.loading = track("load", window.call("get_storage_data", {}));
                window.saving2 = track("save2", window.call("save_storage_data",
                    { data: { settings: { theme: "forest" } }, includeData: false }));
                return true;)"));
            ASSERT_TRUE(wait_until([&] { return gate->someone_waits(); }));

            // The save is on the disk; the window and the bridge go on.
            EXPECT_TRUE(invoke(main, "get_app_version").ok);
            EXPECT_TRUE(invoke(main, "is_window_maximized").ok);
            EXPECT_TRUE(invoke(main, "event:emit", {{"event", "probe"}, {"payload", 1}}).ok);
            EXPECT_TRUE(wait_until([&] { return received(main, "probe") == json::array({1}); }));
            EXPECT_FALSE(settled(main, "save"));
            EXPECT_FALSE(settled(main, "load"));

            gate->open();
            auto replies = run_script(main, R"(
                return [await window.saving, await window.loading, await window.saving2,
                        window.settled];)");
            ASSERT_TRUE(replies) << replies.error().message;
            const json& got = *replies;
            EXPECT_EQ(got[0]["ok"], true) << got[0].dump();
            ASSERT_EQ(got[1]["ok"], true) << got[1].dump();
            // The load came after the first save and before the second.
            EXPECT_EQ(got[1]["value"]["data"]["settings"]["theme"], "ocean");
            EXPECT_EQ(got[2]["ok"], true) << got[2].dump();
            EXPECT_EQ(got[3], json::array({"save", "load", "save2"}));
        },
        gated_seams(gate));

    // Written through to the disk in the order they were sent.
    auto stored = json::parse(functional_test::read_file_text(folder.data_file()).value_or("{}"));
    EXPECT_EQ(stored["settings"]["theme"], "forest");
}

// The files through which the test below and the program it starts in a
// process of its own meet: the save has reached the disk, the disk is free.
constexpr const char* display_loss_root = "QUILLMET_DISPLAY_LOSS_ROOT";
constexpr const char* save_held_mark = "save-held";
constexpr const char* disk_free_mark = "disk-free";

// A storage whose saves wait until the disk-free mark exists, and say so.
class MarkGatedStorage : public GatedStorage {
  public:
    MarkGatedStorage(std::unique_ptr<StorageService> storage, std::filesystem::path root)
        : GatedStorage(std::move(storage), std::make_shared<DiskGate>()), m_root(std::move(root)) {}
    std::string save_response_json(storage::SaveRequest request, SaveReply reply) override {
        std::ofstream(m_root / save_held_mark) << "1";
        while (!std::filesystem::exists(m_root / disk_free_mark)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return GatedStorage::save_response_json(std::move(request), reply);
    }

  private:
    std::filesystem::path m_root;
};

// The program of the test below, run only as its child, on a display that
// the test ends while a save waits for the disk.
TEST(ProgramDiskThread, DISABLED_ProgramWhoseDisplayGoes) {
    const char* root = std::getenv(display_loss_root);
    ASSERT_NE(root, nullptr);
    ProgramFolder unused;
    gtk::ProgramSeams seams;
    seams.executable_path = std::filesystem::path(root) / "bin" / "quillmet";
    seams.wrap_storage =
        [root = std::filesystem::path(root)](std::unique_ptr<StorageService> storage) {
            return std::make_unique<MarkGatedStorage>(std::move(storage), root);
        };
    run_program(
        unused,
        [&](shell::gtk::DesktopShell& shell) {
            ASSERT_TRUE(run_script(shell.view("main"), R"(
                window.call("save_storage_data",
                    { data: { settings: { theme: "ocean" } }, includeData: false });
                return true;)"));
            // Runs the loop until the display goes, which ends the process.
            wait_until([] { return false; }, 60000);
        },
        std::move(seams));
    ADD_FAILURE() << "the program outlived its display";
}

TEST(ProgramDiskThread, ALostDisplayWritesTheQueuedSaveBeforeTheProgramEnds) {
    ProgramFolder folder;
    std::unique_ptr<TestProcess> display;
    std::unique_ptr<TestProcess> program;
    std::string number;
    // A display of the program's own, which the test ends. Another desktop
    // coming up beside it can leave the number Xvfb chose unusable a moment
    // later (the private desktops start again for the same reason): then
    // the program could not open it, and both start again.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        display = std::make_unique<TestProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                                     "1024x768x24"},
            TestProcess::Environment{}, TestProcess::Errors::dropped);
        number = display->line();
        ASSERT_FALSE(number.empty());
        program = std::make_unique<TestProcess>(
            std::vector<std::string>{
                "/proc/self/exe", "--gtest_also_run_disabled_tests",
                "--gtest_filter=ProgramDiskThread.DISABLED_ProgramWhoseDisplayGoes"},
            TestProcess::Environment{{"DISPLAY", ":" + number},
                                     {display_loss_root, folder.root().string()}},
            TestProcess::Errors::merged);
        ASSERT_TRUE(wait_until(
            [&] {
                return std::filesystem::exists(folder.root() / save_held_mark) ||
                       !program->running();
            },
            60000));
        if (program->running()) break;
        const std::string output = program->output();
        ASSERT_NE(output.find("cannot open the display"), std::string::npos) << output;
    }
    ASSERT_TRUE(program->running());

    // The X server goes while the save waits on the disk; the disk frees up.
    display->terminate();
    ASSERT_TRUE(wait_until([&] { return !display->running(); }));
    std::ofstream(folder.root() / disk_free_mark) << "1";

    const std::string output = program->output();
    EXPECT_EQ(program->exit_status(), 1) << output;
    EXPECT_NE(output.find("se perdió la conexión con la pantalla :" + number), std::string::npos)
        << output;
    auto stored = json::parse(functional_test::read_file_text(folder.data_file()).value_or("{}"));
    EXPECT_EQ(stored["settings"]["theme"], "ocean") << output;
}

}  // namespace
}  // namespace quillmet::program_test
