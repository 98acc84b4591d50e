// The windows under a real window manager: bounds restored and kept on
// screen at start, saved on every move and resize, mini mode both ways,
// close requests of both windows, and start-up failing without a data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "functional/lib/gtk/commands_support.hpp"

namespace quillmet::program_test {
namespace {

using nlohmann::json;
using shell_test::wait_until;

bool visible(GtkWindow* window) { return gtk_widget_get_visible(GTK_WIDGET(window)); }
bool mapped(GtkWindow* window) { return gtk_widget_get_mapped(GTK_WIDGET(window)); }

GdkRectangle work_area() {
    GdkRectangle area{};
    // Read before the first desktop of the process has started GTK.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
    return area;
}

json bounds(int x, int y, int width, int height, bool maximized = false) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"maximized", maximized}};
}

// Waits until the frame stands as expected and the file says the same.
bool settles_at(const ProgramFolder& folder, GtkWindow* window, std::string_view label,
                const json& expected) {
    const bool settled = wait_until(
        [&] { return bounds_of(window) == expected && saved_bounds(folder, label) == expected; });
    if (!settled) {
        ADD_FAILURE() << label << " expected " << expected.dump() << ", stands at "
                      << bounds_of(window).dump() << ", saved "
                      << saved_bounds(folder, label).value_or(nullptr).dump();
    }
    return settled;
}

// Waits until the file holds where the window stands now, whatever that is.
bool saved_where_it_stands(const ProgramFolder& folder, GtkWindow* window, std::string_view label) {
    const bool saved = wait_until([&] { return saved_bounds(folder, label) == bounds_of(window); });
    if (!saved) {
        ADD_FAILURE() << label << " stands at " << bounds_of(window).dump() << ", saved "
                      << saved_bounds(folder, label).value_or(nullptr).dump();
    }
    return saved;
}

TEST(WindowEvents, SavedBoundsAreRestoredAndKeptOnScreen) {
    ProgramFolder folder;
    const GdkRectangle area = work_area();
    // main reaches past the left and right edges; mini is too small, hangs
    // off the bottom-right corner and claims to be maximized.
    folder.write_data(
        "window-bounds.json",
        json{{"main", bounds(area.x - 300, area.y + 50, area.width + 700, 700)},
             {"mini", bounds(area.x + area.width - 100, area.y + area.height - 50, 200, 100, true)}}
            .dump());
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        GtkWindow* main = shell.window("main");
        GtkWindow* mini = shell.window("mini");
        EXPECT_TRUE(settles_at(folder, main, "main", bounds(area.x, area.y + 50, area.width, 700)));

        ASSERT_EQ(invoke(shell.view("main"), "toggle_mini_mode", {{"enabled", true}}).value, true);
        ASSERT_TRUE(wait_until([&] { return mapped(mini); }));
        EXPECT_TRUE(
            settles_at(folder, mini, "mini",
                       bounds(area.x + area.width - 260, area.y + area.height - 150, 260, 150)));
        EXPECT_FALSE(gtk_window_is_maximized(mini));
    });
}

TEST(WindowEvents, AMaximizedMainComesBackMaximizedOverItsNormalBounds) {
    ProgramFolder folder;
    const GdkRectangle area = work_area();
    const json normal = bounds(area.x + 120, area.y + 80, 1000, 700);
    folder.write_data("window-bounds.json",
                      json{{"main", bounds(area.x + 120, area.y + 80, 1000, 700, true)}}.dump());
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        GtkWindow* main = shell.window("main");
        ASSERT_TRUE(wait_until([&] { return gtk_window_is_maximized(main); }));
        // The events of the maximized window keep the normal bounds on file.
        json kept = normal;
        kept["maximized"] = true;
        EXPECT_TRUE(wait_until([&] { return saved_bounds(folder, "main") == kept; }));

        gtk_window_unmaximize(main);
        EXPECT_TRUE(settles_at(folder, main, "main", normal));
    });
}

TEST(WindowEvents, MovesAndResizesAreSavedAndMiniIsKeptOnScreen) {
    ProgramFolder folder;
    const GdkRectangle area = work_area();
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        GtkWindow* main = shell.window("main");
        GtkWindow* mini = shell.window("mini");
        ASSERT_TRUE(wait_until([&] { return mapped(main); }));

        gtk_window_move(main, area.x + 250, area.y + 140);
        gtk_window_resize(main, 1000, 700);
        EXPECT_TRUE(
            settles_at(folder, main, "main", bounds(area.x + 250, area.y + 140, 1000, 700)));

        // Mini mode: the mini window's bounds are recorded as it opens, the
        // main window's stay as they were.
        ASSERT_EQ(invoke(shell.view("main"), "toggle_mini_mode").value, true);
        ASSERT_TRUE(wait_until([&] { return mapped(mini) && !mapped(main); }));
        EXPECT_TRUE(saved_where_it_stands(folder, mini, "mini"));
        EXPECT_EQ(saved_bounds(folder, "main"), bounds(area.x + 250, area.y + 140, 1000, 700));

        // Dragged partly off screen, mini comes back inside at once.
        gtk_window_move(mini, area.x + area.width - 40, area.y + area.height - 30);
        EXPECT_TRUE(wait_until([&] {
            const GdkRectangle frame = frame_of(mini);
            return frame.x == area.x + area.width - frame.width &&
                   frame.y == area.y + area.height - frame.height &&
                   saved_bounds(folder, "mini") == bounds_of(mini);
        }));

        // Back from the mini page: main returns where it was when hidden.
        ASSERT_EQ(invoke(shell.view("mini"), "toggle_mini_mode").value, false);
        ASSERT_TRUE(wait_until([&] { return mapped(main) && !mapped(mini); }));
        EXPECT_TRUE(
            settles_at(folder, main, "main", bounds(area.x + 250, area.y + 140, 1000, 700)));
    });
}

TEST(WindowEvents, ClosingMiniShowsMainAndClosingMainHidesItToTheTray) {
    ProgramFolder folder;
    TrayWatcher tray;
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        GtkWindow* main = shell.window("main");
        GtkWindow* mini = shell.window("mini");
        ASSERT_TRUE(wait_until([&] { return mapped(main); }));
        ASSERT_EQ(invoke(shell.view("main"), "toggle_mini_mode").value, true);
        ASSERT_TRUE(wait_until([&] { return mapped(mini); }));

        gtk_window_close(mini);
        EXPECT_TRUE(wait_until([&] { return !visible(mini) && mapped(main); }));

        // closeToTray is true by default: the window hides, the program and
        // both pages go on.
        ASSERT_TRUE(tray.wait_for_registration());
        gtk_window_close(main);
        EXPECT_TRUE(wait_until([&] { return !visible(main); }));
        EXPECT_EQ(shell.window("main"), main);
        EXPECT_EQ(invoke(shell.view("main"), "get_app_version").value, "1.0.0");

        // A second launch brings main back.
        g_application_activate(G_APPLICATION(shell.application()));
        EXPECT_TRUE(wait_until([&] { return mapped(main); }));
    });
}

// The texts of the first message dialog on screen, closed once read, as a
// user would close it; polled from the main loop that the dialog runs.
struct DialogReader {
    std::string title;
    std::string heading;
    std::string reason;
    bool seen = false;
    guint source = 0;

    DialogReader() {
        source = g_timeout_add(
            50,
            [](gpointer data) -> gboolean {
                auto* reader = static_cast<DialogReader*>(data);
                GList* windows = gtk_window_list_toplevels();
                for (GList* item = windows; item && !reader->seen; item = item->next) {
                    if (!GTK_IS_MESSAGE_DIALOG(item->data) ||
                        !gtk_widget_get_mapped(GTK_WIDGET(item->data)))
                        continue;
                    gchar* text = nullptr;
                    gchar* secondary = nullptr;
                    g_object_get(item->data, "text", &text, "secondary-text", &secondary, nullptr);
                    reader->title = gtk_window_get_title(GTK_WINDOW(item->data));
                    reader->heading = text ? text : "";
                    reader->reason = secondary ? secondary : "";
                    g_free(text);
                    g_free(secondary);
                    reader->seen = true;
                    gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_CLOSE);
                }
                g_list_free(windows);
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    ~DialogReader() { g_source_remove(source); }
    DialogReader(const DialogReader&) = delete;
    DialogReader& operator=(const DialogReader&) = delete;
};

// A data folder the user cannot use ends the start with 101, and says so
// where a user started from the menu looks: a dialog that names the folder,
// besides the line on standard error. (Root ignores permission bits, so a
// file stands where the folder would have to be.)
TEST(WindowEvents, StartUpFailsWith101WithoutAWritableDataFolderAndSaysWhereInADialog) {
    ProgramFolder folder;
    // A file where each candidate folder would have to be.
    std::ofstream(folder.data()) << "no soy una carpeta";
    const std::filesystem::path blocked_home = folder.root() / "xdg-data";
    std::ofstream(blocked_home) << "tampoco";
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", blocked_home.c_str(), 1);

    bool body_ran = false;
    DialogReader dialog;
    ::testing::internal::CaptureStderr();
    const int code = run_program(
        folder, [&](shell::gtk::DesktopShell&) { body_ran = true; }, {},
        shell::DesktopOptions{.fatal_dialog = true});
    const std::string said = ::testing::internal::GetCapturedStderr();

    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(code, 101);
    EXPECT_FALSE(body_ran);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.data()));

    // The folder in the user's data home (named after the test's identifier).
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(dialog.title, "Quillmet no puede arrancar");
    EXPECT_EQ(dialog.heading, "Quillmet no ha podido arrancar");
    EXPECT_TRUE(dialog.reason.starts_with("No se pudo usar la carpeta de datos " +
                                          blocked_home.string() + "/"))
        << dialog.reason;
    EXPECT_TRUE(
        dialog.reason.ends_with("/data: Not a directory (os error 20). Comprueba que la "
                                "carpeta es tuya y que se puede escribir en ella."))
        << dialog.reason;
    // Standard error says the same.
    EXPECT_NE(said.find("Quillmet: falló el paso de preparación: " + dialog.reason + "\n"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace quillmet::program_test
