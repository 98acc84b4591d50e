// The fifteen commands called from real pages in both windows, through the
// program's hooks: replies, refusals as plain text, and what each changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "functional/lib/gtk/commands_support.hpp"
#include "storage/storage_commands.hpp"

namespace quillmet::program_test {
namespace {

using nlohmann::json;
using shell_test::wait_until;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool visible(GtkWindow* window) { return gtk_widget_get_visible(GTK_WIDGET(window)); }

// The invalid-arguments refusal up to its reason, which the JSON reader words.
std::string invalid_prefix(std::string_view key, std::string_view command) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

void expect_refused(const Reply& reply, std::string_view text) {
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error_is_text);
    EXPECT_EQ(reply.error, text);
}

void expect_refused_with_prefix(const Reply& reply, const std::string& prefix) {
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error_is_text);
    EXPECT_TRUE(reply.error.starts_with(prefix)) << reply.error;
    EXPECT_GT(reply.error.size(), prefix.size()) << "the reason is missing";
}

// The active timer as the next start would read it from the data folder.
json stored_active_timer(const ProgramFolder& folder) {
    storage::StorageState restarted(folder.data(), storage::DataFolderKind::primary);
    storage::StorageResponse loaded = storage::get_storage_data(restarted);
    EXPECT_TRUE(loaded.success) << loaded.error;
    return loaded.success ? loaded.data->at("activeTimer") : json();
}

TEST(ProgramCommands, StorageVersionTitleAndBlockerFromTheMainPage) {
    ProgramFolder folder;
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");

        Reply loaded = invoke(main, "get_storage_data", {{"unrelated", json::array({1, 2})}});
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(loaded.value.at("success"), true);
        EXPECT_EQ(loaded.value.at("isFallback"), false);
        EXPECT_EQ(loaded.value.at("data").at("schemaVersion"), 2);
        EXPECT_EQ(
            std::filesystem::path(loaded.value.at("storagePath").get<std::string>()).parent_path(),
            folder.data());

        const std::string before = read_file(folder.data_file());
        expect_refused_with_prefix(invoke(main, "save_storage_data"),
                                   invalid_prefix("data", "save_storage_data"));
        EXPECT_EQ(read_file(folder.data_file()), before);
        const json timer = {{"phase", "pomodoro"}, {"remaining", 1500}};
        Reply saved = invoke(main, "save_storage_data", {{"data", {{"activeTimer", timer}}}});
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(saved.value.at("success"), true);
        EXPECT_EQ(stored_active_timer(folder), timer);
        EXPECT_TRUE(saved.value.contains("data"));
        // The timer's heartbeat: stored the same, answered without the document.
        const json beat = {{"phase", "pomodoro"}, {"remaining", 1495}};
        Reply light = invoke(main, "save_storage_data",
                             {{"data", {{"activeTimer", beat}}}, {"includeData", false}});
        ASSERT_TRUE(light.ok) << light.error;
        EXPECT_EQ(light.value, (json{{"success", true},
                                     {"isFallback", false},
                                     {"storagePath", loaded.value.at("storagePath")},
                                     {"dataFolder", {{"mode", "portable"}}},
                                     {"revisions", loaded.value.at("revisions")}}));
        EXPECT_EQ(stored_active_timer(folder), beat);

        EXPECT_EQ(invoke(main, "get_app_version").value, "1.0.0");

        const std::string title = "Quillmet · 24:59 «trabajo» ⏱";
        EXPECT_EQ(invoke(main, "set_window_title", {{"title", title}, {"extra", 1}}).value,
                  nullptr);
        EXPECT_EQ(gtk_window_get_title(shell.window("main")), title);
        expect_refused_with_prefix(invoke(main, "set_window_title"),
                                   invalid_prefix("title", "set_window_title"));
        expect_refused_with_prefix(invoke(main, "set_window_title", {{"title", 5}}),
                                   invalid_prefix("title", "set_window_title"));
        EXPECT_EQ(gtk_window_get_title(shell.window("main")), title);

        expect_refused_with_prefix(invoke(main, "sync_blocker_monitor", {{"payload", 7}}),
                                   invalid_prefix("payload", "sync_blocker_monitor"));
        Reply synced = invoke(
            main, "sync_blocker_monitor",
            {{"payload",
              {{"active", false}, {"sessionKey", nullptr}, {"processNames", json::array()}}}});
        EXPECT_TRUE(synced.ok) << synced.error;
        EXPECT_EQ(synced.value, nullptr);

        // Names are matched whole and byte for byte.
        for (std::string_view name :
             {"Get_storage_data", "get_storage_data ", "get_app_versions"}) {
            expect_refused(invoke(main, name), "Command " + std::string(name) + " not found");
        }
    });
}

// The host moves a running clock on in the title by itself, so a page nobody
// looks at need not wake every second for it.
TEST(ProgramCommands, TheHostCountsARunningTitleUntilTheCountdownEnds) {
    ProgramFolder folder;
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        GtkWindow* window = shell.window("main");
        const auto title_is = [&](std::string_view text) {
            return wait_until([&] { return gtk_window_get_title(window) == text; }, 5000);
        };
        const auto now_ms = [] { return g_get_real_time() / 1000; };

        // Two seconds left, and a stale reading from the page: the host shows
        // its own reading of the clock at once.
        const json countdown = {{"before", ""},
                                {"after", " - Enfoque | Quillmet"},
                                {"startedAt", now_ms()},
                                {"elapsedBefore", 58},
                                {"target", 60}};
        EXPECT_EQ(invoke(main, "set_window_title",
                         {{"title", "00:09 - Enfoque | Quillmet"}, {"clock", countdown}})
                      .value,
                  nullptr);
        EXPECT_EQ(std::string(gtk_window_get_title(window)), "00:02 - Enfoque | Quillmet");
        EXPECT_TRUE(title_is("00:01 - Enfoque | Quillmet"));
        EXPECT_TRUE(title_is("00:00 - Enfoque | Quillmet"));

        // A stopwatch counts up until a plain title takes its place.
        const json stopwatch = {{"before", "⏱ "},
                                {"after", ""},
                                {"startedAt", now_ms() - 500},
                                {"elapsedBefore", 119},
                                {"target", nullptr}};
        ASSERT_TRUE(invoke(main, "set_window_title", {{"title", ""}, {"clock", stopwatch}}).ok);
        EXPECT_TRUE(title_is("⏱ 02:00"));
        ASSERT_TRUE(invoke(main, "set_window_title", {{"title", "⏸ 02:00 - Quillmet"}}).ok);
        EXPECT_FALSE(wait_until(
            [&] {
                return gtk_window_get_title(window) != std::string_view("⏸ 02:00 - Quillmet");
            },
            1500));
        EXPECT_EQ(std::string(gtk_window_get_title(window)), "⏸ 02:00 - Quillmet");

        // A page that loads anew has not spoken yet: the old page's clock stops.
        json fresh = stopwatch;
        fresh["startedAt"] = now_ms() - 500;
        ASSERT_TRUE(invoke(main, "set_window_title", {{"title", ""}, {"clock", fresh}}).ok);
        EXPECT_TRUE(title_is("⏱ 02:00"));
        webkit_web_view_reload(main);
        ASSERT_TRUE(shell_test::wait_for_page(main));
        const std::string frozen = gtk_window_get_title(window);
        EXPECT_FALSE(wait_until([&] { return gtk_window_get_title(window) != frozen; }, 1500));
        ASSERT_TRUE(invoke(main, "set_window_title", {{"title", "⏸ 02:00 - Quillmet"}}).ok);

        // A malformed clock is refused and the title stays.
        expect_refused_with_prefix(
            invoke(main, "set_window_title", {{"title", "x"}, {"clock", {{"before", ""}}}}),
            invalid_prefix("clock", "set_window_title"));
        EXPECT_EQ(std::string(gtk_window_get_title(window)), "⏸ 02:00 - Quillmet");
    });
}

TEST(ProgramCommands, FilesOnlyFromChosenPathsAndOnlyInTheMainWindow) {
    ProgramFolder folder;
    const std::filesystem::path chosen = folder.root() / "elegido.json";
    const std::filesystem::path other = folder.root() / "otro.json";
    std::ofstream(chosen) << R"({"schemaVersion":2})";
    std::ofstream(other) << "no tocar";

    // `xdg-open` is replaced by a script that writes down its argument.
    const std::filesystem::path tools = folder.root() / "tools";
    std::filesystem::create_directories(tools);
    const std::filesystem::path opened = folder.root() / "opened.txt";
    std::ofstream(tools / "xdg-open")
        << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    std::filesystem::permissions(tools / "xdg-open", std::filesystem::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (tools.string() + ":" + old_path).c_str(), 1);

    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        WebKitWebView* mini = shell.view("mini");
        const std::string main_only = "Esta operación solo está disponible en la ventana principal";

        expect_refused(invoke(main, "read_import_file", {{"filePath", other.string()}}),
                       "No se pudo leer el archivo: ruta no elegida en el diálogo");
        expect_refused(
            invoke(main, "write_export_file", {{"filePath", other.string()}, {"content", "x"}}),
            "No se pudo guardar el archivo: ruta no elegida en el diálogo");
        EXPECT_EQ(read_file(other), "no tocar");

        // The dialog module reports what the user chose; the shell passes it on.
        for (auto kind : {shell::FileDialogKind::open, shell::FileDialogKind::save}) {
            shell.dialog_path_chosen("main", kind, chosen.string());
            shell.dialog_path_chosen("mini", kind, chosen.string());
        }
        Reply read = invoke(main, "read_import_file", {{"filePath", chosen.string()}});
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(read.value, R"({"schemaVersion":2})");
        const std::string export_text =
            "\xEF\xBB\xBF"
            "fecha;minutos\n2026-12-15;25\n";
        EXPECT_EQ(invoke(main, "write_export_file",
                         {{"filePath", chosen.string()}, {"content", export_text}})
                      .value,
                  nullptr);
        EXPECT_EQ(read_file(chosen), export_text);

        // The mini page is refused even a path chosen in its own window, and
        // an argument missing is refused before the window is looked at.
        expect_refused(invoke(mini, "read_import_file", {{"filePath", chosen.string()}}),
                       main_only);
        expect_refused(
            invoke(mini, "write_export_file", {{"filePath", chosen.string()}, {"content", "x"}}),
            main_only);
        expect_refused_with_prefix(
            invoke(mini, "write_export_file", {{"filePath", chosen.string()}}),
            invalid_prefix("content", "write_export_file"));
        expect_refused(invoke(mini, "open_data_folder"), main_only);
        EXPECT_EQ(read_file(chosen), export_text);
        EXPECT_FALSE(std::filesystem::exists(opened));

        // The stand-in writes its record on its own time: the file exists
        // from its redirection on, before the text is in.
        EXPECT_EQ(invoke(main, "open_data_folder").value, nullptr);
        EXPECT_TRUE(functional_test::wait_for_file_text(opened, folder.data().string(),
                                                        std::chrono::seconds(5)));

        EXPECT_EQ(invoke(mini, "get_app_version").value, "1.0.0");
    });
    setenv("PATH", old_path.c_str(), 1);
}

TEST(ProgramCommands, WindowCommandsActOnTheCallingWindow) {
    ProgramFolder folder;
    TrayWatcher tray;
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main_view = shell.view("main");
        WebKitWebView* mini_view = shell.view("mini");
        GtkWindow* main = shell.window("main");
        GtkWindow* mini = shell.window("mini");
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));

        EXPECT_EQ(invoke(main_view, "is_window_maximized").value, false);
        EXPECT_EQ(invoke(main_view, "toggle_maximize_window").value, nullptr);
        EXPECT_TRUE(wait_until([&] { return gtk_window_is_maximized(main); }));
        EXPECT_EQ(invoke(main_view, "is_window_maximized").value, true);
        EXPECT_EQ(invoke(main_view, "toggle_maximize_window").value, nullptr);
        EXPECT_TRUE(wait_until([&] { return !gtk_window_is_maximized(main); }));
        EXPECT_EQ(invoke(main_view, "is_window_maximized").value, false);

        // No press on the view yet: the shell's refusal, as text.
        Reply dragging = invoke(main_view, "start_window_dragging");
        EXPECT_FALSE(dragging.ok);
        EXPECT_TRUE(dragging.error_is_text);
        EXPECT_FALSE(dragging.error.empty());

        // The mini page gets the main window's bounds as saved. The saves of
        // the unmaximize above land on their own time, so the file is read
        // once it holds where main stands.
        const auto saved = functional_test::wait_for_file(
            folder.bounds_file(), "main's record where main stands", [&](const std::string& text) {
                return bounds_record(text, "main") == bounds_of(main);
            });
        ASSERT_TRUE(saved);
        EXPECT_EQ(invoke(mini_view, "load_window_state").value, *bounds_record(*saved, "main"));

        expect_refused_with_prefix(invoke(main_view, "toggle_mini_mode", {{"enabled", 1}}),
                                   invalid_prefix("enabled", "toggle_mini_mode"));
        EXPECT_TRUE(visible(main));
        EXPECT_FALSE(visible(mini));

        EXPECT_EQ(invoke(main_view, "toggle_mini_mode", {{"enabled", nullptr}}).value, true);
        EXPECT_TRUE(visible(mini));
        EXPECT_FALSE(visible(main));
        EXPECT_EQ(invoke(mini_view, "toggle_mini_mode").value, false);
        EXPECT_TRUE(visible(main));
        EXPECT_FALSE(visible(mini));

        // minimizeToTray is true by default: minimize hides the window.
        ASSERT_TRUE(tray.wait_for_registration());
        EXPECT_EQ(invoke(main_view, "minimize_window").value, nullptr);
        EXPECT_FALSE(visible(main));
        shell.present_main_window();
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));

        // The close is posted: the reply comes while the window still shows,
        // then the close request hides main to the tray.
        EXPECT_EQ(invoke(main_view, "close_window").value, nullptr);
        EXPECT_TRUE(wait_until([&] { return !visible(main); }, 5000));
    });
}

// The page hears whether a panel shows the tray: at once when it listens
// (the latest state, kept by the host), then at every change. Until a panel
// shows it, minimizing leaves the window on the task bar.
TEST(ProgramCommands, ThePagesHearWhetherThereIsATrayAndMinimizeKeepsToTheTaskBarWithoutOne) {
    ProgramFolder folder;
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main_view = shell.view("main");
        GtkWindow* main = shell.window("main");
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
        listen(main_view, "quillmet:tray-shown");
        ASSERT_TRUE(wait_until([&] {
            return received(main_view, "quillmet:tray-shown") == nlohmann::json::array({false});
        }));

        // minimizeToTray is true by default, but there is no tray.
        EXPECT_EQ(invoke(main_view, "minimize_window").value, nullptr);
        EXPECT_TRUE(wait_until([&] {
            GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(main));
            return gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED);
        }));
        EXPECT_TRUE(visible(main));
        shell.present_main_window();

        {
            // A panel that starts late.
            TrayWatcher tray;
            ASSERT_TRUE(tray.wait_for_registration());
            ASSERT_TRUE(wait_until([&] {
                return received(main_view, "quillmet:tray-shown") ==
                       nlohmann::json::array({false, true});
            }));
            // A page that starts listening now hears the state as it stands.
            listen(shell.view("mini"), "quillmet:tray-shown");
            EXPECT_TRUE(wait_until([&] {
                return received(shell.view("mini"), "quillmet:tray-shown") ==
                       nlohmann::json::array({true});
            }));
            EXPECT_EQ(invoke(main_view, "minimize_window").value, nullptr);
            EXPECT_FALSE(visible(main));
            shell.present_main_window();
        }
        // The panel went away again.
        EXPECT_TRUE(wait_until([&] {
            return received(main_view, "quillmet:tray-shown") ==
                   nlohmann::json::array({false, true, false});
        }));
    });
}

TEST(ProgramCommands, MinimizeWithoutTrayMinimizes) {
    ProgramFolder folder;
    folder.write_data("quillmet.json",
                      R"({"schemaVersion":2,"settings":{"minimizeToTray":false}})");
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        GtkWindow* main = shell.window("main");
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
        EXPECT_EQ(invoke(shell.view("main"), "minimize_window").value, nullptr);
        EXPECT_TRUE(wait_until([&] {
            GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(main));
            return gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED);
        }));
        EXPECT_TRUE(visible(main));
    });
}

}  // namespace
}  // namespace quillmet::program_test
