#include "shell/autostart_entry.hpp"

#include <gtest/gtest.h>

#include "config/app_config.hpp"

namespace quillmet::shell {
namespace {

struct ExecCase {
    const char* path;
    const char* exec_value;  // as it stands after "Exec=" in the file
};

class ExecLine : public testing::TestWithParam<ExecCase> {};

TEST_P(ExecLine, QuotesThenEscapesThePath) {
    EXPECT_EQ(escape_desktop_value(quote_exec_argument(GetParam().path)), GetParam().exec_value);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecLine,
    testing::Values(ExecCase{"/usr/bin/quillmet", R"("/usr/bin/quillmet")"},
                    ExecCase{"/opt/My Apps/quillmet", R"("/opt/My Apps/quillmet")"},
                    // Shell-like specials are escaped inside the quotes.
                    ExecCase{"/tmp/a\"b/q", R"("/tmp/a\\"b/q")"},
                    ExecCase{"/tmp/$HOME/q", R"("/tmp/\\$HOME/q")"},
                    ExecCase{"/tmp/`x`/q", R"("/tmp/\\`x\\`/q")"},
                    // A literal backslash takes four once both escapings apply.
                    ExecCase{"/tmp/a\\b/q", R"("/tmp/a\\\\b/q")"},
                    // A percent sign would start a field code.
                    ExecCase{"/tmp/100%/q", R"("/tmp/100%%/q")"},
                    ExecCase{"/tmp/a\nb/q", R"("/tmp/a\nb/q")"},
                    ExecCase{"/home/usuario/Aplicación/quillmet",
                             "\"/home/usuario/Aplicación/quillmet\""}));

TEST(AutostartEntry, NamesTheProgramAndIsEnabled) {
    const AppContext context = config::build_app_context({}, {});
    const std::string text = autostart_entry_text(context.autostart, "/opt/q q/quillmet");
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Quillmet\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/q q/quillmet\"\n"), std::string::npos);
    EXPECT_TRUE(autostart_entry_enabled(text));
}

// The whole file as sessions read it: an entry written by an earlier
// version must read the same as one written now.
TEST(AutostartEntry, TheProgramsEntryInFull) {
    const AppContext context = config::build_app_context({}, {});
    EXPECT_EQ(context.autostart.file_name, "app.quillmet.Quillmet.desktop");
    EXPECT_EQ(autostart_entry_text(context.autostart, "/usr/bin/quillmet"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quillmet\n"
              "Comment=Temporizadores y registro del tiempo de trabajo\n"
              "Exec=\"/usr/bin/quillmet\"\n"
              "TryExec=/usr/bin/quillmet\n"
              "Icon=app.quillmet.Quillmet\n"
              "Terminal=false\n"
              "StartupNotify=false\n"
              "X-GNOME-Autostart-enabled=true\n");
}

// The entry's own texts are values of the file too: a line break or a
// backslash in them must not start a line of its own or vanish.
TEST(AutostartEntry, EscapesTheNameCommentAndIcon) {
    const AutostartEntry entry{.file_name = "x.desktop",
                               .name = "Two\nLines",
                               .comment = "Hidden=true\nback\\slash",
                               .icon = "icon\tname"};
    const std::string text = autostart_entry_text(entry, "/usr/bin/x");
    EXPECT_NE(text.find("\nName=Two\\nLines\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nComment=Hidden=true\\nback\\\\slash\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=icon\\tname\n"), std::string::npos) << text;
    EXPECT_TRUE(autostart_entry_enabled(text));
}

struct EnabledCase {
    const char* text;
    bool enabled;
};

class EntryEnabled : public testing::TestWithParam<EnabledCase> {};

TEST_P(EntryEnabled, ReadsTheMainGroupOnly) {
    EXPECT_EQ(autostart_entry_enabled(GetParam().text), GetParam().enabled) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EntryEnabled,
    testing::Values(EnabledCase{"[Desktop Entry]\nExec=q\n", true},
                    EnabledCase{"[Desktop Entry]\nHidden=true\n", false},
                    EnabledCase{"[Desktop Entry]\r\nHidden = true\r\n", false},
                    EnabledCase{"[Desktop Entry]\nHidden=false\n", true},
                    EnabledCase{"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
                    EnabledCase{"# Hidden=true\n[Desktop Entry]\nExec=q\n", true},
                    EnabledCase{"[Desktop Entry]\nExec=q\n[Desktop Action x]\nHidden=true\n", true},
                    EnabledCase{"", true}));

}  // namespace
}  // namespace quillmet::shell
