// The program's storage commands on its disk thread, called from a real page
// through the real bridge: while a save waits on the disk the window answers
// every other call, the calls behind the save wait for it in order, and the
// load after the save reads what it stored.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "functional/lib/gtk/commands_support.hpp"

namespace quillmet::program_test {
namespace {

using nlohmann::json;
using shell_test::run_script;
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

}  // namespace
}  // namespace quillmet::program_test
