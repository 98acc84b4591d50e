// The program's storage commands on its disk thread, called from a real page
// through the real bridge: while a save waits on the disk the window answers
// every other call, the calls behind the save wait for it in order, and the
// load after the save reads what it stored; and a display that goes away,
// or a session that ends, leaves the saves queued then written.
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

// The files through which the tests below and the programs they start in a
// process of their own meet: the save has reached the disk, the disk is free.
constexpr const char* held_save_root = "QUILLMET_HELD_SAVE_ROOT";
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

// The program of a test below, run only as its child, over the folder the
// test names: a save is queued once its pages have loaded, held at the disk
// until the test frees it, and `then` runs. Answers its exit code.
int run_program_with_a_held_save(const std::function<void()>& then, shell_test::AfterBody after) {
    const char* root = std::getenv(held_save_root);
    if (!root) {
        ADD_FAILURE() << "run only as a test's child";
        return -1;
    }
    ProgramFolder unused;
    gtk::ProgramSeams seams;
    seams.executable_path = std::filesystem::path(root) / "bin" / "quillmet";
    seams.wrap_storage =
        [root = std::filesystem::path(root)](std::unique_ptr<StorageService> storage) {
            return std::make_unique<MarkGatedStorage>(std::move(storage), root);
        };
    return run_program(
        unused,
        [&](shell::gtk::DesktopShell& shell) {
            ASSERT_TRUE(run_script(shell.view("main"), R"(
                window.call("save_storage_data",
                    { data: { settings: { theme: "ocean" } }, includeData: false });
                return true;)"));
            then();
        },
        std::move(seams), {}, after);
}

// The program of the test below, on a display that the test ends while the
// save waits for the disk.
TEST(ProgramDiskThread, DISABLED_ProgramWhoseDisplayGoes) {
    // Runs the loop until the display goes, which ends the process.
    run_program_with_a_held_save([] { wait_until([] { return false; }, 60000); },
                                 shell_test::AfterBody::end);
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
                                     {held_save_root, folder.root().string()}},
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

// Xfce's session manager, the real one, on the test's display: a session
// whose one program of its own starts and ends at once, with a settings
// store and ICE authority of its own. It speaks XSMP, as the X11 desktops
// other than GNOME do.
class XfceSession {
  public:
    XfceSession() {
        char pattern[] = "/tmp/quillmet-xfce-XXXXXX";
        m_folder = mkdtemp(pattern);
        const std::filesystem::path channels =
            m_folder / "config-dirs" / "xfce4" / "xfconf" / "xfce-perchannel-xml";
        std::filesystem::create_directories(channels);
        std::ofstream(channels / "xfce4-session.xml") << R"(<?xml version="1.0"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="FailsafeSessionName" type="string" value="Failsafe"/>
    <property name="SaveOnExit" type="bool" value="false"/>
  </property>
  <property name="startup" type="empty">
    <property name="gpg-agent" type="empty"><property name="enabled" type="bool" value="false"/></property>
    <property name="ssh-agent" type="empty"><property name="enabled" type="bool" value="false"/></property>
  </property>
  <property name="sessions" type="empty">
    <property name="Failsafe" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="1"/>
      <property name="Client0_Command" type="array"><value type="string" value="true"/></property>
      <property name="Client0_Priority" type="int" value="15"/>
      <property name="Client0_PerScreen" type="bool" value="false"/>
    </property>
  </property>
</channel>
)";
        // The system's autostart programs (a settings daemon, a screen saver)
        // are no part of it: each is hidden by an entry of the user's.
        std::filesystem::create_directories(m_folder / "config" / "autostart");
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator("/etc/xdg/autostart", none)) {
            std::ofstream(m_folder / "config" / "autostart" / entry.path().filename())
                << "[Desktop Entry]\nHidden=true\n";
        }
        const TestProcess::Environment environment = {
            {"XDG_CONFIG_DIRS", (m_folder / "config-dirs").string()},
            {"XDG_CONFIG_HOME", (m_folder / "config").string()},
            {"XDG_CACHE_HOME", (m_folder / "cache").string()},
            {"XDG_DATA_HOME", (m_folder / "data").string()},
            {"ICEAUTHORITY", ice_authority()},
            {"NO_AT_BRIDGE", "1"}};
        // The test's bus starts no services: the settings store is started here.
        m_settings = std::make_unique<TestProcess>(
            std::vector<std::string>{"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"}, environment,
            TestProcess::Errors::dropped);
        wait_until([] { return name_has_owner("org.xfce.Xfconf"); });
        m_manager = std::make_unique<TestProcess>(std::vector<std::string>{"xfce4-session"},
                                                  environment, TestProcess::Errors::dropped);
        m_socket = std::filesystem::path("/tmp/.ICE-unix") / m_manager->id();
    }
    XfceSession(const XfceSession&) = delete;
    XfceSession& operator=(const XfceSession&) = delete;
    ~XfceSession() {
        m_manager.reset();
        m_settings.reset();
        std::filesystem::remove_all(m_folder);
        // The manager leaves its listening socket behind when it ends.
        std::error_code none;
        if (std::filesystem::is_socket(m_socket, none)) std::filesystem::remove(m_socket, none);
    }

    bool ready() const { return name_has_owner("org.xfce.SessionManager") && !address().empty(); }
    bool running() const { return m_manager->running(); }
    // Where a client finds the manager, as the manager writes it to the
    // session's own programs: the addresses it keeps a key for in the ICE
    // authority file (entries of five fields, each its length in two bytes,
    // big-endian, then its bytes; the third is the address).
    std::string address() const {
        const std::string file =
            functional_test::read_file_text(ice_authority()).value_or(std::string());
        std::string addresses;
        std::size_t at = 0;
        const auto field = [&](std::string& out) {
            if (at + 2 > file.size()) return false;
            const std::size_t size = (static_cast<unsigned char>(file[at]) << 8) |
                                     static_cast<unsigned char>(file[at + 1]);
            if (at + 2 + size > file.size()) return false;
            out = file.substr(at + 2, size);
            at += 2 + size;
            return true;
        };
        std::string protocol, data, address, method, key;
        while (field(protocol) && field(data) && field(address) && field(method) && field(key)) {
            if (protocol != "XSMP" || addresses.find(address) != std::string::npos) continue;
            addresses += (addresses.empty() ? "" : ",") + address;
        }
        return addresses;
    }
    std::string ice_authority() const { return (m_folder / "ice-authority").string(); }
    // Whether a client that names itself `program` is registered.
    bool has_client(std::string_view program) const {
        GVariant* clients = call("/org/xfce/SessionManager", "org.xfce.Session.Manager",
                                 "ListClients", nullptr, "(ao)");
        if (!clients) return false;
        bool found = false;
        GVariantIter* paths = nullptr;
        g_variant_get(clients, "(ao)", &paths);
        const char* path = nullptr;
        while (!found && g_variant_iter_next(paths, "&o", &path)) {
            GVariant* properties =
                call(path, "org.xfce.Session.Client", "GetAllSmProperties", nullptr, "(a{sv})");
            if (!properties) continue;
            GVariant* all = g_variant_get_child_value(properties, 0);
            const char* name = nullptr;
            found = g_variant_lookup(all, "Program", "&s", &name) && name == program;
            g_variant_unref(all);
            g_variant_unref(properties);
        }
        g_variant_iter_free(paths);
        g_variant_unref(clients);
        return found;
    }
    // A logout without asking and without saving the session, as the
    // user's "Log Out" once confirmed.
    bool log_out() const {
        GVariant* done = call("/org/xfce/SessionManager", "org.xfce.Session.Manager", "Logout",
                              g_variant_new("(bb)", FALSE, FALSE), "()");
        if (done) g_variant_unref(done);
        return done != nullptr;
    }

  private:
    static bool name_has_owner(const char* name) {
        GVariant* owned =
            call_on("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "NameHasOwner", g_variant_new("(s)", name), "(b)");
        gboolean has = FALSE;
        if (owned) {
            g_variant_get(owned, "(b)", &has);
            g_variant_unref(owned);
        }
        return has != FALSE;
    }
    static GVariant* call(const char* path, const char* interface, const char* method,
                          GVariant* arguments, const char* reply_type) {
        return call_on("org.xfce.SessionManager", path, interface, method, arguments, reply_type);
    }
    static GVariant* call_on(const char* peer, const char* path, const char* interface,
                             const char* method, GVariant* arguments, const char* reply_type) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) return nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, peer, path, interface, method, arguments, G_VARIANT_TYPE(reply_type),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        g_object_unref(bus);
        return reply;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_socket;
    std::unique_ptr<TestProcess> m_settings;
    std::unique_ptr<TestProcess> m_manager;
};

// The program of the test below, in a session that the test ends while the
// save waits for the disk; it runs on until the session ends it.
TEST(ProgramDiskThread, DISABLED_ProgramInASessionThatEnds) {
    EXPECT_EQ(run_program_with_a_held_save([] {}, shell_test::AfterBody::run_on), 0);
}

// At an Xfce logout the program is a client of the session and ends in
// order, with 0, once the save queued then is on disk; without a client of
// its own it stayed until its display went.
TEST(ProgramDiskThread, AnXsmpLogoutEndsTheProgramWithItsQueuedSaveWritten) {
    XfceSession session;
    ASSERT_TRUE(wait_until([&] { return session.ready(); }, 30000));
    ProgramFolder folder;
    TestProcess program(
        std::vector<std::string>{
            "/proc/self/exe", "--gtest_also_run_disabled_tests",
            "--gtest_filter=ProgramDiskThread.DISABLED_ProgramInASessionThatEnds"},
        TestProcess::Environment{{"SESSION_MANAGER", session.address()},
                                 {"ICEAUTHORITY", session.ice_authority()},
                                 {held_save_root, folder.root().string()}},
        TestProcess::Errors::merged);
    ASSERT_TRUE(
        wait_until([&] { return std::filesystem::exists(folder.root() / save_held_mark); }, 60000));
    ASSERT_TRUE(wait_until([&] { return session.has_client("Quillmet"); }))
        << "the program is no client of the session";

    ASSERT_TRUE(session.log_out());
    std::ofstream(folder.root() / disk_free_mark) << "1";

    ASSERT_TRUE(wait_until([&] { return !program.running(); }, 30000))
        << "the program outlived the session";
    const std::string output = program.output();
    EXPECT_EQ(program.exit_status(), 0) << output;
    auto stored = json::parse(functional_test::read_file_text(folder.data_file()).value_or("{}"));
    EXPECT_EQ(stored["settings"]["theme"], "ocean") << output;
    EXPECT_TRUE(wait_until([&] { return !session.running(); }));
}

}  // namespace
}  // namespace quillmet::program_test
