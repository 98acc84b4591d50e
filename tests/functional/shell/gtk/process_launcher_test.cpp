// The program launcher starts a real program from PATH with an argument
// vector: a folder name full of shell syntax arrives as one argument, and
// the started program is not left behind as a zombie.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "functional/file_waits.hpp"
#include "shell/gtk/own_environment.hpp"
#include "shell/gtk/process_launcher.hpp"

namespace quillmet::shell::gtk {
namespace {

namespace fs = std::filesystem;

class ProcessLauncherTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmet-launcher.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // A stand-in for xdg-open that records its arguments, NUL-separated,
        // and publishes them with a rename so the test never reads half.
        const fs::path program = m_root / "xdg-open";
        std::ofstream(program)
            << "#!/bin/sh\n"
               "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done"
               " > \"$QUILLMET_LAUNCH_RECORD.part\"\n"
               "mv \"$QUILLMET_LAUNCH_RECORD.part\" \"$QUILLMET_LAUNCH_RECORD\"\n";
        fs::permissions(program, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_saved_path = path ? path : "";
        setenv("PATH", (m_root.string() + ":" + m_saved_path).c_str(), 1);
        setenv("QUILLMET_LAUNCH_RECORD", record().c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_saved_path.c_str(), 1);
        unsetenv("QUILLMET_LAUNCH_RECORD");
        // What the environment tests set, also when one of them stops early.
        unsetenv("QUILLMET_TEST_OWN");
        unsetenv("QUILLMET_TEST_USERS");
        fs::remove_all(m_root);
    }

    fs::path record() const { return m_root / "record"; }

    // A started program that records the two test variables as it sees them
    // ("unset" for one it does not have).
    void write_environment_printer() const {
        const fs::path program = m_root / "print-environment";
        std::ofstream(program)
            << "#!/bin/sh\n"
               "printf '%s\\0%s\\0' \"${QUILLMET_TEST_OWN-unset}\""
               " \"${QUILLMET_TEST_USERS-unset}\" > \"$QUILLMET_LAUNCH_RECORD.part\"\n"
               "mv \"$QUILLMET_LAUNCH_RECORD.part\" \"$QUILLMET_LAUNCH_RECORD\"\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    // The record appears whole (it is renamed into place), once it appears.
    std::vector<std::string> recorded_arguments() {
        const std::optional<std::string> text = functional_test::wait_for_file(
            record(), "the started program's record", [](const std::string&) { return true; },
            std::chrono::seconds(10));
        std::istringstream fields(text.value_or(""));
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(fields, argument, '\0');) {
            arguments.push_back(argument);
        }
        return arguments;
    }

    // Children of this process that have ended but were never waited for.
    static int zombie_children() {
        int zombies = 0;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            int parent = 0;
            rest >> state >> parent;
            zombies += parent == getpid() && state == 'Z';
        }
        return zombies;
    }

    fs::path m_root;
    std::string m_saved_path;
};

TEST_F(ProcessLauncherTest, PassesAFolderWithShellSyntaxAsOneArgument) {
    const std::string folder = "/tmp/a b/'single' \"double\" $(touch pwned) `id` ; rm -rf x";
    ASSERT_TRUE(launch_program({"xdg-open", folder}));
    EXPECT_EQ(recorded_arguments(), std::vector<std::string>{folder});
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(zombie_children(), 0);
}

// Settings the program makes for its own libraries stay out of what it
// starts; a value the user gave stays in.
TEST_F(ProcessLauncherTest, StartedProgramsGetTheEnvironmentWithoutTheProgramsOwnSettings) {
    write_environment_printer();
    setenv("QUILLMET_TEST_USERS", "the user's", 1);
    set_own_environment("QUILLMET_TEST_OWN", "1");
    set_own_environment("QUILLMET_TEST_USERS", "ours");
    EXPECT_STREQ(g_getenv("QUILLMET_TEST_OWN"), "1");
    EXPECT_STREQ(g_getenv("QUILLMET_TEST_USERS"), "the user's");

    ASSERT_TRUE(launch_program({"print-environment"}));
    EXPECT_EQ(recorded_arguments(), (std::vector<std::string>{"unset", "the user's"}));
}

// A setting for this process alone is gone once it is ended, before anything
// is started; a value the user gave is neither replaced nor taken out.
TEST_F(ProcessLauncherTest, AProcessOnlySettingIsGoneOnceEndedAndTheUsersValueStays) {
    write_environment_printer();
    setenv("QUILLMET_TEST_USERS", "the user's", 1);
    set_process_only_environment("QUILLMET_TEST_OWN", "");
    set_process_only_environment("QUILLMET_TEST_USERS", "ours");
    EXPECT_STREQ(g_getenv("QUILLMET_TEST_OWN"), "");
    EXPECT_STREQ(g_getenv("QUILLMET_TEST_USERS"), "the user's");

    end_process_only_environment();
    EXPECT_EQ(g_getenv("QUILLMET_TEST_OWN"), nullptr);
    end_process_only_environment();
    ASSERT_TRUE(launch_program({"print-environment"}));
    EXPECT_EQ(recorded_arguments(), (std::vector<std::string>{"unset", "the user's"}));
}

TEST_F(ProcessLauncherTest, AProgramThatCannotStartGivesTheSystemsText) {
    Result<void> started = launch_program({"quillmet-no-such-program", "/tmp"});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, "No such file or directory (os error 2)");
    EXPECT_FALSE(launch_program({}));
}

}  // namespace
}  // namespace quillmet::shell::gtk
