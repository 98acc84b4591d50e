// The blocker monitor's thread against the real process table: a process
// named like a listed application, started here, gives exactly one warning
// per session key, delivered to the page through the main thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "functional/lib/gtk/commands_support.hpp"

namespace quillmet::program_test {
namespace {

using nlohmann::json;
using shell_test::wait_until;

constexpr std::string_view warning_event = "quillmet:blocker-warning";

// A small program under a listed application's name, ended by its id.
class NamedProcess {
  public:
    NamedProcess(const std::filesystem::path& folder, std::string_view name) {
        const std::filesystem::path program = folder / name;
        std::filesystem::copy_file("/bin/sleep", program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::string path = program.string();
        std::string seconds = "60";
        char* argv[] = {path.data(), seconds.data(), nullptr};
        GError* error = nullptr;
        if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                           &m_pid, &error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
    }
    ~NamedProcess() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

  private:
    GPid m_pid = 0;
};

json payload(bool active, std::string_view key, json names) {
    return {{"payload",
             {{"active", active}, {"sessionKey", std::string(key)}, {"processNames", names}}}};
}

// Lets the monitor run several scans (each twenty of the short sleeps).
void let_scans_run() {
    wait_until([] { return false; }, 600);
}

TEST(BlockerMonitor, OneWarningPerApplicationAndSessionKey) {
    ProgramFolder folder;
    NamedProcess discord(folder.root(), "discord");
    gtk::ProgramSeams seams;
    seams.monitor_sleeper = [] { g_usleep(5000); };

    run_program(
        folder,
        [&](shell::gtk::DesktopShell& shell) {
            WebKitWebView* main = shell.view("main");
            listen(main, warning_event);

            // Listed but switched off: nothing is sent.
            ASSERT_EQ(invoke(main, "sync_blocker_monitor",
                             payload(false, "sess-0", json::array({"Discord"})))
                          .value,
                      nullptr);
            let_scans_run();
            EXPECT_EQ(received(main, warning_event), json::array());

            ASSERT_EQ(invoke(main, "sync_blocker_monitor",
                             payload(true, "sess-1", json::array({"Discord", "Slack.exe"})))
                          .value,
                      nullptr);
            ASSERT_TRUE(wait_until([&] { return received(main, warning_event).size() == 1; }));
            let_scans_run();
            EXPECT_EQ(received(main, warning_event), json::array({"discord"}));

            // The same list sent again under the same key warns no more.
            invoke(main, "sync_blocker_monitor",
                   payload(true, "sess-1", json::array({"discord.exe"})));
            let_scans_run();
            EXPECT_EQ(received(main, warning_event).size(), 1u);

            // A new phase warns once again.
            invoke(main, "sync_blocker_monitor", payload(true, "sess-2", json::array({"DISCORD"})));
            ASSERT_TRUE(wait_until([&] { return received(main, warning_event).size() == 2; }));
            let_scans_run();
            EXPECT_EQ(received(main, warning_event), json::array({"discord", "discord"}));
        },
        std::move(seams));
}

}  // namespace
}  // namespace quillmet::program_test
