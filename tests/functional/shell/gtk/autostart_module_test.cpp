// The autostart module writes and removes a real XDG autostart entry, read
// back with GLib's own desktop-entry reader.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/app_config.hpp"
#include "functional/shell/gtk/modules_support.hpp"
#include "shell/gtk/autostart_module.hpp"

namespace quillmet::modules_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::gtk::AutostartModule;

class AutostartModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gtk();
        char pattern[] = "/tmp/quillmet-autostart.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The command a session would run: the key file's string unescaping
    // (GLib's), then the quoting (GLib's shell-style reader, whose rules
    // inside double quotes are the desktop entry's), then "%%" as "%".
    static std::vector<std::string> session_command(const fs::path& entry) {
        GKeyFile* file = g_key_file_new();
        std::vector<std::string> args;
        if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
            gchar* line = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
            gchar** argv = nullptr;
            if (line && g_shell_parse_argv(line, nullptr, &argv, nullptr)) {
                for (gchar** arg = argv; *arg; ++arg) {
                    std::string text(*arg);
                    for (std::size_t at = text.find("%%"); at != std::string::npos;
                         at = text.find("%%", at + 1)) {
                        text.erase(at, 1);
                    }
                    args.push_back(text);
                }
                g_strfreev(argv);
            }
            g_free(line);
        }
        g_key_file_unref(file);
        return args;
    }

    fs::path m_root;
    // The program's entry, as start-up hands it to the module.
    const shell::AppContext m_program = config::build_app_context({}, {});
    const shell::AutostartEntry& m_entry = m_program.autostart;
};

TEST_F(AutostartModuleTest, EnableWritesAnEntryThatStartsTheBinaryAndDisableRemovesIt) {
    // A path with every character the quoting rules care about.
    const fs::path binary = m_root / "Mis programas $HOME \"q\" 100% a\\b" / "quillmet";
    AutostartModule module(m_entry, m_root / "config" / "autostart", binary);

    EXPECT_EQ(call_and_wait(module, nullptr, "is_enabled").value(), false);
    ASSERT_EQ(call_and_wait(module, nullptr, "enable").value(), nullptr);
    EXPECT_EQ(module.entry_path(),
              m_root / "config" / "autostart" / "app.quillmet.Quillmet.desktop");
    ASSERT_TRUE(fs::exists(module.entry_path()));
    EXPECT_EQ(session_command(module.entry_path()), std::vector<std::string>{binary.string()});
    EXPECT_EQ(call_and_wait(module, nullptr, "is_enabled").value(), true);
    // Enabling again replaces the entry in place; no temporary file stays.
    ASSERT_EQ(call_and_wait(module, nullptr, "enable").value(), nullptr);
    EXPECT_EQ(std::distance(fs::directory_iterator(module.entry_path().parent_path()),
                            fs::directory_iterator()),
              1);

    ASSERT_EQ(call_and_wait(module, nullptr, "disable").value(), nullptr);
    EXPECT_FALSE(fs::exists(module.entry_path()));
    EXPECT_EQ(call_and_wait(module, nullptr, "is_enabled").value(), false);
    // Disabling what is not enabled is no fault.
    EXPECT_EQ(call_and_wait(module, nullptr, "disable").value(), nullptr);
}

TEST_F(AutostartModuleTest, TheDefaultsAreTheConfigFolderAndTheRunningBinary) {
    AutostartModule module(m_entry);
    EXPECT_EQ(module.entry_path(),
              fs::path(g_get_user_config_dir()) / "autostart" / "app.quillmet.Quillmet.desktop");
    ASSERT_TRUE(module.enable().has_value());
    EXPECT_EQ(session_command(module.entry_path()),
              std::vector<std::string>{fs::read_symlink("/proc/self/exe").string()});
    ASSERT_TRUE(module.disable().has_value());
}

TEST_F(AutostartModuleTest, AnEntryHiddenByTheUserCountsAsDisabled) {
    AutostartModule module(m_entry, m_root, "/usr/bin/quillmet");
    ASSERT_TRUE(module.enable().has_value());
    std::ofstream(module.entry_path(), std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(module.is_enabled().value(), false);
}

// What desktop-file-validate says of a file (nothing for a clean one), or
// why it could not be asked.
std::string validation_report(const fs::path& entry) {
    const gchar* argv[] = {"desktop-file-validate", entry.c_str(), nullptr};
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &out, &err, &status, &error)) {
        std::string reason = error ? error->message : "desktop-file-validate did not start";
        if (error) g_error_free(error);
        return reason;
    }
    std::string report = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    if (!g_spawn_check_wait_status(status, nullptr) && report.empty()) report = "failed";
    return report;
}

std::string key_of(const fs::path& entry, const char* key) {
    GKeyFile* file = g_key_file_new();
    std::string value;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* text = g_key_file_get_string(file, "Desktop Entry", key, nullptr)) {
            value = text;
            g_free(text);
        }
    }
    g_key_file_unref(file);
    return value;
}

// The entry a session reads at every login: valid, described as the menu
// entry is, and skipped once the program it names is gone (`TryExec`).
TEST_F(AutostartModuleTest, TheEntryIsValidSaysWhatTheMenuEntrySaysAndNamesItsProgram) {
    const fs::path binary = m_root / "Mis programas" / "quillmet";
    AutostartModule module(m_entry, m_root / "autostart", binary);
    ASSERT_TRUE(module.enable().has_value());
    EXPECT_EQ(validation_report(module.entry_path()), "");
    EXPECT_EQ(key_of(module.entry_path(), "TryExec"), binary.string());
    const fs::path menu_entry =
        fs::path(QUILLMET_SOURCE_DIR) / "resources" / "app.quillmet.Quillmet.desktop";
    ASSERT_FALSE(key_of(menu_entry, "Comment").empty());
    EXPECT_EQ(key_of(module.entry_path(), "Comment"), key_of(menu_entry, "Comment"));
    EXPECT_EQ(key_of(module.entry_path(), "Name"), key_of(menu_entry, "Name"));
    EXPECT_EQ(key_of(module.entry_path(), "Icon"), key_of(menu_entry, "Icon"));
}

TEST_F(AutostartModuleTest, AFolderThatCannotBeMadeFailsWithAClearText) {
    // A file where the folder should be (root ignores permission bits).
    std::ofstream(m_root / "blocked") << "x";
    AutostartModule module(m_entry, m_root / "blocked" / "autostart", "/usr/bin/quillmet");
    const auto answer = call_and_wait(module, nullptr, "enable");
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().message.starts_with("No se pudo activar el inicio con la sesión: "))
        << answer.error().message;
    EXPECT_NE(answer.error().message.find("(os error"), std::string::npos);
    EXPECT_EQ(call_and_wait(module, nullptr, "is_enabled").value(), false);
    EXPECT_EQ(call_and_wait(module, nullptr, "launch").error().message, "Command launch not found");
}

}  // namespace
}  // namespace quillmet::modules_test
