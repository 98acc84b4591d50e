// The built program itself: closing its main window with closeToTray false
// ends it with 0; with the default it only hides, and the program runs on;
// its tray item brings the window back and its "Salir" ends it with 0. On a
// desktop without a tray, closing the main window ends the program, until a
// panel that starts late shows the icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "functional/lib/gtk/commands_support.hpp"

namespace quillmet::program_test {
namespace {

// Runs a command line and answers its standard output.
std::string output_of(const std::string& command_line) {
    gchar* out = nullptr;
    gint status = 0;
    if (!g_spawn_command_line_sync(command_line.c_str(), &out, nullptr, &status, nullptr)) {
        return "";
    }
    std::string text = out ? out : "";
    g_free(out);
    return text;
}

// The id of the program's main window as the window manager lists it (mapped
// windows only), or empty. Matched by process, since windows of this test
// process's own desktops may still be on the display.
std::string main_window_of(GPid pid) {
    std::istringstream lines(output_of("wmctrl -lp"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, desktop, owner, host, title;
        fields >> id >> desktop >> owner >> host;
        std::getline(fields, title);
        if (owner == std::to_string(pid) && title == " Quillmet") return id;
    }
    return "";
}

template <typename Condition>
bool wait_for(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The built program, copied into the folder so that its data lives there;
// ended by its id if a test leaves it running.
class RunningProgram {
  public:
    explicit RunningProgram(const ProgramFolder& folder) {
        std::filesystem::copy_file(QUILLMET_BINARY, folder.executable());
        std::string path = folder.executable().string();
        char* argv[] = {path.data(), nullptr};
        GError* error = nullptr;
        if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                           &m_pid, &error)) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
        }
    }
    ~RunningProgram() {
        if (m_pid <= 0 || m_status) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // The exit code once the program has ended within the limit.
    std::optional<int> exit_code(std::chrono::milliseconds limit) {
        wait_for(
            [&] {
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
                return m_status.has_value();
            },
            limit);
        if (!m_status || !WIFEXITED(*m_status)) return std::nullopt;
        return WEXITSTATUS(*m_status);
    }
    void terminate() const { kill(m_pid, SIGTERM); }
    GPid pid() const { return m_pid; }
    std::string main_window() const { return main_window_of(m_pid); }
    // Asks the window manager to close the main window, as its close button does.
    void close_main_window() const { output_of("wmctrl -i -c " + main_window()); }

  private:
    GPid m_pid = 0;
    std::optional<int> m_status;
};

// Calls the program's tray item as a panel does; false when the call failed.
bool call_tray(GPid pid, const char* path, const char* interface, const char* method,
               GVariant* parameters) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return false;
    }
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-1";
    GVariant* reply =
        g_dbus_connection_call_sync(bus, name.c_str(), path, interface, method, parameters, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        ADD_FAILURE() << method << ": " << error->message;
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The record the program saves for a window standing where the X window
// `id` stands (the program's windows have no frame of the window manager's).
nlohmann::json record_of_placed_window(const std::string& id) {
    std::istringstream lines(output_of("xdotool getwindowgeometry --shell " + id));
    std::map<std::string, int> geometry;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        geometry[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    return {{"x", geometry["X"]},
            {"y", geometry["Y"]},
            {"width", geometry["WIDTH"]},
            {"height", geometry["HEIGHT"]},
            {"maximized", false}};
}

TEST(ProgramWindowClose, MainClosedWithCloseToTrayFalseEndsTheProgramWithZero) {
    ProgramFolder folder;
    folder.write_data("quillmet.json", R"({"schemaVersion":2,"settings":{"closeToTray":false}})");
    RunningProgram program(folder);
    ASSERT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(20)));

    program.close_main_window();
    EXPECT_EQ(program.exit_code(std::chrono::seconds(10)), 0);
}

TEST(ProgramWindowClose, MainClosedByDefaultHidesAndTheProgramRunsOn) {
    ProgramFolder folder;
    TrayWatcher tray;
    RunningProgram program(folder);
    ASSERT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(20)));

    ASSERT_TRUE(tray.wait_for_registration());
    program.close_main_window();
    EXPECT_TRUE(wait_for([&] { return program.main_window().empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(program.exit_code(std::chrono::milliseconds(500)), std::nullopt);
    // The saved bounds went to the folder next to the program.
    EXPECT_TRUE(saved_bounds(folder, "main").has_value());

    program.terminate();
    EXPECT_EQ(program.exit_code(std::chrono::seconds(10)), 0);
}

// As on stock GNOME: no StatusNotifierWatcher on the bus. Nothing could
// bring a hidden window back, and no tray menu could end the program.
TEST(ProgramWindowClose, WithoutATrayClosingMainEndsTheProgramWithZero) {
    ProgramFolder folder;
    RunningProgram program(folder);
    ASSERT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(20)));

    program.close_main_window();
    EXPECT_EQ(program.exit_code(std::chrono::seconds(10)), 0);
    EXPECT_TRUE(saved_bounds(folder, "main").has_value());
}

TEST(ProgramWindowClose, APanelThatStartsLateTakesTheWindowToTheTrayAgain) {
    ProgramFolder folder;
    RunningProgram program(folder);
    ASSERT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(20)));

    TrayWatcher tray;
    ASSERT_TRUE(tray.wait_for_registration());
    program.close_main_window();
    EXPECT_TRUE(wait_for([&] { return program.main_window().empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(program.exit_code(std::chrono::milliseconds(500)), std::nullopt);

    program.terminate();
    EXPECT_EQ(program.exit_code(std::chrono::seconds(10)), 0);
}

TEST(ProgramTray, OpenBringsMainBackAndQuitEndsWithZeroWritingNothing) {
    ProgramFolder folder;
    TrayWatcher tray;
    RunningProgram program(folder);
    ASSERT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(tray.wait_for_registration());
    program.close_main_window();
    ASSERT_TRUE(wait_for([&] { return program.main_window().empty(); }, std::chrono::seconds(10)));

    // A primary click on the icon.
    ASSERT_TRUE(call_tray(program.pid(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                          "Activate", g_variant_new("(ii)", 0, 0)));
    EXPECT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(10)));

    // Once the file holds where the shown window stands, the program has
    // nothing left to save; then "Salir" (the menu's second entry).
    const std::optional<std::string> bounds = functional_test::wait_for_file(
        folder.bounds_file(), "main's record where the window stands",
        [&](const std::string& text) {
            return bounds_record(text, "main") == record_of_placed_window(program.main_window());
        });
    ASSERT_TRUE(bounds);
    const std::optional<std::string> data = functional_test::read_file_text(folder.data_file());
    ASSERT_TRUE(call_tray(program.pid(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                          g_variant_new("(isvu)", 2, "clicked", g_variant_new_int32(0), 0u)));
    EXPECT_EQ(program.exit_code(std::chrono::seconds(10)), 0);
    EXPECT_EQ(functional_test::read_file_text(folder.bounds_file()), bounds);
    EXPECT_EQ(functional_test::read_file_text(folder.data_file()), data);
}

}  // namespace
}  // namespace quillmet::program_test

namespace quillmet::program_test {
namespace {

// The X window ids as numbers: each tool writes them its own way.
unsigned long window_number(const std::string& text) { return std::stoul(text, nullptr, 0); }

// The window the window manager calls active, and the one on top of its
// stacking order, as numbers (0 when it lists none).
unsigned long active_window() {
    const std::string line = output_of("xprop -root -notype _NET_ACTIVE_WINDOW");
    const auto hash = line.rfind('#');
    return hash == std::string::npos ? 0 : window_number(line.substr(hash + 1));
}
unsigned long top_window() {
    const std::string line = output_of("xprop -root -notype _NET_CLIENT_LIST_STACKING");
    const auto comma = line.rfind(',');
    const auto hash = line.rfind('#');
    const auto last = comma == std::string::npos ? hash : comma;
    return last == std::string::npos ? 0 : window_number(line.substr(last + 1));
}
// The window that gets what the user types.
unsigned long keyboard_window() {
    const std::string text = output_of("xdotool getwindowfocus");
    return text.empty() ? 0 : window_number(text);
}

// Under a window manager that prevents focus stealing (xfwm4 with
// prevent_focus_stealing on: this group has a desktop of its own), each way
// back to the main window, taken after the user clicked and typed in another
// program, brings it in front with the keyboard focus. With the time of the
// program's own last input the window came back behind, or on top without
// the keys, which went on to the window underneath.
TEST(ProgramInFront, EveryWayBackBringsMainInFrontWithTheFocusAfterInputElsewhere) {
    if (g_strcmp0(g_getenv("QUILLMET_WINDOW_MANAGER"), "xfwm4") != 0) {
        GTEST_SKIP() << "needs the desktop of ctest's functional_in_front (xfwm4)";
    }
    ProgramFolder folder;
    TrayWatcher tray;
    RunningProgram program(folder);
    ASSERT_TRUE(wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(tray.wait_for_registration());
    // The user works in the program first, so it has a last input time of
    // its own, older than all that follows.
    const std::string main = program.main_window();
    ASSERT_EQ(output_of("xdotool mousemove --window " + main + " 300 300 click 1"), "");

    PeerProcess other("other_window.py", {"Otro programa"});
    ASSERT_TRUE(other.read_until("ready"));
    const unsigned long other_window =
        window_number(other.output().substr(other.output().find("ready ") + 6));

    const std::string second_launch = folder.executable().string();
    struct Way {
        const char* name;
        std::function<bool()> bring_back;
    };
    const Way ways[] = {
        {"a click on the tray icon",
         [&] {
             return call_tray(program.pid(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                              "Activate", g_variant_new("(ii)", 0, 0));
         }},
        {"\"Abrir Quillmet\" in the tray's menu, with no time",
         [&] {
             return call_tray(program.pid(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                              g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0u));
         }},
        // A panel whose clock is not the X server's: its time is ahead.
        {"\"Abrir Quillmet\" with a time from another clock",
         [&] {
             const guint32 ahead = static_cast<guint32>(g_get_monotonic_time() / 1000) + 3600000u;
             return call_tray(program.pid(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                              g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), ahead));
         }},
        {"a second launch",
         [&] {
             gint status = -1;
             gchar* argv[] = {const_cast<gchar*>(second_launch.c_str()), nullptr};
             return g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                 nullptr, &status, nullptr) &&
                    g_spawn_check_wait_status(status, nullptr);
         }},
    };
    std::string typed;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        program.close_main_window();
        ASSERT_TRUE(
            wait_for([&] { return program.main_window().empty(); }, std::chrono::seconds(10)));
        // Input in the other program, which now has the focus.
        output_of("xdotool mousemove --window " + std::to_string(other_window) +
                  " 100 100 click 1");
        ASSERT_TRUE(
            wait_for([&] { return keyboard_window() == other_window; }, std::chrono::seconds(10)));
        const std::string letter(1, static_cast<char>('a' + typed.size()));
        output_of("xdotool type " + letter);
        typed += letter;
        ASSERT_TRUE(other.read_until("key " + letter + "\n"));

        ASSERT_TRUE(way.bring_back());
        ASSERT_TRUE(
            wait_for([&] { return !program.main_window().empty(); }, std::chrono::seconds(10)));
        const unsigned long shown = window_number(program.main_window());
        EXPECT_TRUE(wait_for(
            [&] {
                return active_window() == shown && top_window() == shown &&
                       keyboard_window() == shown;
            },
            std::chrono::seconds(10)))
            << "active " << active_window() << ", on top " << top_window() << ", keys to "
            << keyboard_window() << "; main is " << shown << ", the other program " << other_window;
    }
    program.terminate();
    EXPECT_EQ(program.exit_code(std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace quillmet::program_test
