// The built program as a user starts it: its page on the screen, one
// instance per session (a second launch hands over, silently, and ends with
// 0), a clean end on a session's request, and the fatal start-up paths that
// end with 101.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "functional/shell/gtk/shell_support.hpp"

namespace quillmet::shell_test {
namespace {

constexpr const char* program_identifier = "app.quillmet.Quillmet";
using Environment = std::vector<std::pair<std::string, std::string>>;

// One run of the program with its standard error in a file; killed (by its
// own process id) if a test leaves it running.
class Program {
  public:
    explicit Program(Environment environment = {}, std::string binary = QUILLMET_BINARY) {
        m_stderr_path = std::string(g_get_tmp_dir()) + "/quillmet-stderr-" +
                        std::to_string(getpid()) + "-" + std::to_string(++s_count);
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
        g_subprocess_launcher_set_stderr_file_path(launcher, m_stderr_path.c_str());
        for (auto& [name, value] : environment) {
            g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
        }
        GError* error = nullptr;
        m_process = g_subprocess_launcher_spawn(launcher, &error, binary.c_str(), nullptr);
        g_object_unref(launcher);
        EXPECT_NE(m_process, nullptr) << (error ? error->message : "");
        if (error) g_error_free(error);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        if (m_process) {
            if (!g_subprocess_get_identifier(m_process)) {
                // already ended
            } else {
                g_subprocess_force_exit(m_process);
                wait_for_exit(5000);
            }
            g_object_unref(m_process);
        }
        std::remove(m_stderr_path.c_str());
    }

    // The exit status, or -1 when it did not end in time.
    int wait_for_exit(int timeout_ms = 20000) {
        if (!m_process) return -1;
        bool ended = wait_until([&] { return g_subprocess_get_identifier(m_process) == nullptr; },
                                timeout_ms);
        if (!ended) return -1;
        return g_subprocess_get_if_exited(m_process) ? g_subprocess_get_exit_status(m_process) : -2;
    }
    void terminate() { g_subprocess_send_signal(m_process, SIGTERM); }
    std::string pid() const {
        const char* id = m_process ? g_subprocess_get_identifier(m_process) : nullptr;
        return id ? id : "";
    }
    std::string error_output() const {
        std::ifstream in(m_stderr_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    static inline int s_count = 0;
    GSubprocess* m_process = nullptr;
    std::string m_stderr_path;
};

// Output of a command line of test tools (xdotool, xprop), trimmed.
std::string tool_output(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

// The program's visible main window, as an X window id in decimal.
std::string visible_main_window(const Program& program) {
    return tool_output("xdotool search --all --pid " + program.pid() +
                       " --onlyvisible --name '^Quillmet$' 2>/dev/null");
}

std::string active_window() { return tool_output("xdotool getactivewindow 2>/dev/null"); }

// How the dialog of a start that cannot go on is ended: by its user (the
// window manager's close), or by the session (SIGTERM, as at a logout).
enum class DialogEnd { closed, terminated };
constexpr DialogEnd dialog_ends[] = {DialogEnd::closed, DialogEnd::terminated};

const char* name_of(DialogEnd end) { return end == DialogEnd::closed ? "closed" : "SIGTERM"; }

// Waits for the program's start-up dialog and ends it; answers whether it
// was there.
bool end_start_up_dialog(Program& program, DialogEnd end) {
    std::string dialog;
    if (!wait_until([&] {
            dialog =
                tool_output("xdotool search --all --pid " + program.pid() +
                            " --onlyvisible --name '^Quillmet no puede arrancar$' 2>/dev/null");
            return !dialog.empty();
        })) {
        return false;
    }
    if (end == DialogEnd::terminated) {
        program.terminate();
        return true;
    }
    char hex_id[32];
    std::snprintf(hex_id, sizeof hex_id, "0x%lx", std::stoul(dialog.substr(0, dialog.find('\n'))));
    tool_output(std::string("wmctrl -i -c ") + hex_id);
    return true;
}

bool name_has_owner(const char* name) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// A copy of the program in a folder of its own, so its portable data folder
// (beside the executable) is a fresh one that goes with the test.
class ProgramCopy {
  public:
    ProgramCopy() {
        char pattern[] = "/tmp/quillmet-program-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::filesystem::copy_file(QUILLMET_BINARY, binary());
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;
    ~ProgramCopy() { std::filesystem::remove_all(m_folder); }
    std::string binary() const { return (m_folder / "quillmet").string(); }

  private:
    std::filesystem::path m_folder;
};

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the window lies on the screen, as the X server has it.
Rectangle window_geometry(const std::string& window) {
    Rectangle area;
    std::istringstream lines(tool_output("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") area.x = value;
        if (name == "Y") area.y = value;
        if (name == "WIDTH") area.width = value;
        if (name == "HEIGHT") area.height = value;
    }
    return area;
}

// The number of different colours the X server shows in an area of the
// screen: what a user sees there, whatever the program's own renderer
// believes it drew.
std::size_t colours_on_screen(const Rectangle& area) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y,
                                                 area.width, area.height);
    if (!shot) return 0;
    std::set<std::uint32_t> colours;
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_read_pixels(shot);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const guchar* pixel = pixels + y * stride + x * channels;
            colours.insert(pixel[0] << 16 | pixel[1] << 8 | pixel[2]);
        }
    }
    g_object_unref(shot);
    return colours.size();
}

TEST(ProgramStart, TheMainWindowShowsThePageOnTheScreen) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ProgramCopy copy;
    Program program({}, copy.binary());
    std::string window;
    ASSERT_TRUE(wait_until([&] { return !(window = visible_main_window(program)).empty(); }))
        << program.error_output();

    // The sidebar: its logo, tab names and icons over the background. A
    // window whose page never reached the screen is one flat colour.
    const Rectangle frame = window_geometry(window);
    ASSERT_GT(frame.width, 240);
    const Rectangle sidebar{frame.x, frame.y, 240, frame.height};
    std::size_t colours = 0;
    EXPECT_TRUE(wait_until([&] { return (colours = colours_on_screen(sidebar)) > 64; }, 20000))
        << colours << " colours in the sidebar\n"
        << program.error_output();
    program.terminate();
    EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST(ProgramStart, SecondLaunchHandsOverAndEndsWithZero) {
    Program first;
    std::string window;
    ASSERT_TRUE(wait_until([&] { return !(window = visible_main_window(first)).empty(); }))
        << first.error_output();
    ASSERT_TRUE(wait_until([] { return name_has_owner(program_identifier); }));

    // Hide it from the user's view: minimized and not focused.
    tool_output("xdotool windowminimize --sync " + window);
    ASSERT_TRUE(wait_until([&] { return visible_main_window(first).empty(); }));

    Program second;
    EXPECT_EQ(second.wait_for_exit(), 0) << second.error_output();
    // Nothing on standard error: the launch leaves the bus as it should.
    EXPECT_EQ(second.error_output(), "");
    EXPECT_TRUE(wait_until([&] { return visible_main_window(first) == window; }));
    EXPECT_TRUE(wait_until([&] { return active_window() == window; }));

    // A session's end (SIGTERM) ends the loop like the tray's quit.
    first.terminate();
    EXPECT_EQ(first.wait_for_exit(), 0) << first.error_output();
}

TEST(ProgramStart, WithoutADisplayStartUpIsFatal) {
    Program program(Environment{{"DISPLAY", ":4242"}});
    EXPECT_EQ(program.wait_for_exit(), 101);
    EXPECT_NE(program.error_output().find("error while building Quillmet"), std::string::npos)
        << program.error_output();
}

TEST(ProgramStart, AFailedHandOverIsFatalNotSuccess) {
    // A peer that holds the program's name but answers nothing of it: the
    // launch cannot hand over and must not claim it did.
    GDBusConnection* peer = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(peer, nullptr);
    GVariant* owned = g_dbus_connection_call_sync(
        peer, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", program_identifier, 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    g_variant_unref(owned);

    for (DialogEnd end : dialog_ends) {
        SCOPED_TRACE(name_of(end));
        Program program;
        // Said where a user started from the menu looks, too.
        EXPECT_TRUE(end_start_up_dialog(program, end)) << program.error_output();
        EXPECT_EQ(program.wait_for_exit(), 101);
        EXPECT_NE(program.error_output().find("no se pudo pasar el arranque"), std::string::npos)
            << program.error_output();
        // The reason only, without a warning of the toolkit's after it.
        EXPECT_EQ(program.error_output().find("WARNING"), std::string::npos)
            << program.error_output();
    }
    g_dbus_connection_close_sync(peer, nullptr, nullptr);
    g_object_unref(peer);
}

// A data folder that cannot be used in either place (after a start as root
// left the user's folder to root, say; root ignores permission bits, so here
// files stand where the folders would have to be): the start ends with 101,
// and says so in a dialog as well as on standard error, naming the folder.
// The dialog ends the start however it is ended, by the user or by the
// session.
TEST(ProgramStart, ADataFolderThatCannotBeUsedIsToldInADialogAndEndsWith101) {
    ProgramCopy copy;
    const std::filesystem::path folder = std::filesystem::path(copy.binary()).parent_path();
    std::ofstream(folder / "data") << "no soy una carpeta";
    std::ofstream(folder / "xdg-data") << "tampoco";
    for (DialogEnd end : dialog_ends) {
        SCOPED_TRACE(name_of(end));
        Program program(Environment{{"XDG_DATA_HOME", (folder / "xdg-data").string()}},
                        copy.binary());
        EXPECT_TRUE(end_start_up_dialog(program, end)) << program.error_output();
        EXPECT_EQ(program.wait_for_exit(), 101);
        EXPECT_NE(
            program.error_output().find(
                "Quillmet: falló el paso de preparación: No se pudo usar la carpeta de datos " +
                (folder / "xdg-data" / program_identifier / "data").string() +
                ": Not a directory (os error 20)."),
            std::string::npos)
            << program.error_output();
    }
}

// The user's document is nobody else's to read: the program's folder in the
// data home (the web view's data in it too), the data folder and every file
// in it are made private to the user, whatever the umask lets through.
TEST(ProgramStart, TheUsersFoldersAndFilesAreTheUsersAlone) {
    ProgramCopy copy;
    const std::filesystem::path folder = std::filesystem::path(copy.binary()).parent_path();
    // No folder beside the program: the user's folder holds the data, as it
    // does for the installed program.
    std::ofstream(folder / "data") << "no soy una carpeta";
    const std::filesystem::path data_home = folder / "share";
    const std::filesystem::path own = data_home / program_identifier;
    const mode_t usual_umask = ::umask(022);
    Program program(Environment{{"XDG_DATA_HOME", data_home.string()}}, copy.binary());
    ::umask(usual_umask);
    ASSERT_TRUE(wait_until([&] {
        return std::filesystem::exists(own / "data" / "quillmet.json") &&
               std::filesystem::exists(own / "data" / "window-bounds.json");
    })) << program.error_output();
    const auto mode_of = [](const std::filesystem::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    // Read once the program has ended, so that no file is on its way in.
    program.terminate();
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_EQ(mode_of(data_home), 0700u);
    EXPECT_EQ(mode_of(own), 0700u);
    EXPECT_EQ(mode_of(own / "webview"), 0700u);
    EXPECT_EQ(mode_of(own / "data"), 0700u);
    for (const auto& entry : std::filesystem::directory_iterator(own / "data")) {
        EXPECT_EQ(mode_of(entry.path()), 0600u) << entry.path();
    }
}

// The session manager of a GNOME session, the real one, in the private
// desktop: a session of no components of its own, with a bus of its own
// standing for the system's (it asks there for the login manager).
class GnomeSession {
  public:
    GnomeSession()
        : m_system_bus({"dbus-daemon", "--nofork", "--print-address=1",
                        "--config-file=" QUILLMET_SOURCE_DIR "/tests/support/session-bus.conf"},
                       {}, TestProcess::Errors::dropped) {
        char pattern[] = "/tmp/quillmet-session-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::filesystem::create_directories(m_folder / "gnome-session" / "sessions");
        std::ofstream(m_folder / "gnome-session" / "sessions" / "quillmet-test.session")
            << "[GNOME Session]\nName=Quillmet test\nRequiredComponents=\n";
        const std::string system_bus = m_system_bus.line();
        m_manager = std::make_unique<TestProcess>(
            std::vector<std::string>{"/usr/libexec/gnome-session-binary", "--builtin",
                                     "--disable-acceleration-check", "--session=quillmet-test"},
            Environment{{"XDG_DATA_DIRS", m_folder.string() + ":/usr/share"},
                        {"XDG_CURRENT_DESKTOP", "GNOME"},
                        {"DBUS_SYSTEM_BUS_ADDRESS", system_bus}},
            // Its complaints of the missing system services are no test's business.
            TestProcess::Errors::dropped);
    }
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;
    ~GnomeSession() {
        m_manager.reset();
        std::filesystem::remove_all(m_folder);
    }

    bool running() const { return m_manager->running(); }
    // The application ids of the clients registered with the manager.
    std::vector<std::string> client_ids() const {
        std::vector<std::string> ids;
        GVariant* clients = call("/org/gnome/SessionManager", "org.gnome.SessionManager",
                                 "GetClients", nullptr, "(ao)");
        if (!clients) return ids;
        GVariantIter* paths = nullptr;
        g_variant_get(clients, "(ao)", &paths);
        const char* path = nullptr;
        while (g_variant_iter_next(paths, "&o", &path)) {
            GVariant* id =
                call(path, "org.gnome.SessionManager.Client", "GetAppId", nullptr, "(s)");
            if (!id) continue;
            const char* text = nullptr;
            g_variant_get(id, "(&s)", &text);
            ids.emplace_back(text);
            g_variant_unref(id);
        }
        g_variant_iter_free(paths);
        g_variant_unref(clients);
        return ids;
    }
    // A logout without asking, as the user's "Log out" once confirmed.
    bool log_out() const {
        GVariant* done = call("/org/gnome/SessionManager", "org.gnome.SessionManager", "Logout",
                              g_variant_new("(u)", 1u), "()");
        if (done) g_variant_unref(done);
        return done != nullptr;
    }

  private:
    static GVariant* call(const char* path, const char* interface, const char* method,
                          GVariant* arguments, const char* reply_type) {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) return nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.gnome.SessionManager", path, interface, method, arguments,
            G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        g_object_unref(bus);
        return reply;
    }

    std::filesystem::path m_folder;
    TestProcess m_system_bus;
    std::unique_ptr<TestProcess> m_manager;
};

// At a logout the program is a client of the session manager and ends in
// order, with 0, before the session's display goes; without it the program
// stayed until the display took it down ("Broken pipe", 1).
TEST(ProgramStart, ALogoutEndsTheProgramInOrder) {
    GnomeSession session;
    ASSERT_TRUE(wait_until([] { return name_has_owner("org.gnome.SessionManager"); }));
    ProgramCopy copy;
    Program program({}, copy.binary());
    ASSERT_TRUE(wait_until([&] { return !visible_main_window(program).empty(); }))
        << program.error_output();
    ASSERT_TRUE(wait_until([&] {
        for (const std::string& id : session.client_ids()) {
            if (id.find(program_identifier) != std::string::npos) return true;
        }
        return false;
    })) << "the program is no client of the session";

    ASSERT_TRUE(session.log_out());
    EXPECT_EQ(program.wait_for_exit(), 0) << program.error_output();
    EXPECT_TRUE(wait_until([&] { return !session.running(); }));
}

TEST(ProgramStart, WithoutASessionBusRunsAloneAndSaysSo) {
    Program program(
        Environment{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillmet-bus"}});
    ASSERT_TRUE(wait_until([&] { return !visible_main_window(program).empty(); }))
        << program.error_output();
    program.terminate();
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_NE(program.error_output().find("sin bus de sesión"), std::string::npos)
        << program.error_output();
}

}  // namespace
}  // namespace quillmet::shell_test
