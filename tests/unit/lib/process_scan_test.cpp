/*
 * Tests how process records are turned into names and how a /proc-shaped folder is scanned for
 * them. `process_candidate_names` takes up to three sources per process: the executable link, the
 * first command-line argument and the command name. `list_running_processes` reads every numeric
 * entry under a root and gathers all the names into one set.
 */
#include "lib/process_scan.hpp"

#include <gtest/gtest.h>

#include "temp_folder.hpp"

namespace quillmet {
namespace {

using testing::TempFolder;
using testing::write_text;

TEST(ProcessCandidateNames, TakesExecutableFirstArgumentAndCommandName) {
    // The explicit length keeps the NUL separators: 20 bytes of path, a NUL, "--type=gpu" and a
    // NUL make 32. All three sources give the same name, which appears once.
    ProcessRecord record{"/opt/Discord/Discord",
                         std::string("/opt/Discord/Discord\0--type=gpu\0", 32), "Discord\n"};
    EXPECT_EQ(process_candidate_names(record), std::vector<std::string>{"discord.exe"});

    // The interpreter's executable and the script both count. The executable keeps its name as
    // "python3.11", while the script name and the command name merge into one "slack-cli.exe".
    ProcessRecord script{"/usr/bin/python3.11", std::string("/home/u/bin/slack-cli\0", 22),
                         "slack-cli\n"};
    EXPECT_EQ(process_candidate_names(script),
              (std::vector<std::string>{"python3.11", "slack-cli.exe"}));

    // The " (deleted)" suffix of a replaced executable is dropped before the name is taken.
    ProcessRecord replaced{"/usr/lib/firefox/firefox (deleted)", "", "firefox-bin\n"};
    EXPECT_EQ(process_candidate_names(replaced),
              (std::vector<std::string>{"firefox.exe", "firefox-bin.exe"}));

    EXPECT_TRUE(process_candidate_names(ProcessRecord{}).empty());
}

// A small /proc: a process readable in full, one whose executable link cannot
// be read (another user's), a kernel thread, and entries that are no process.
class ProcFixture : public ::testing::Test {
  protected:
    TempFolder proc;

    void SetUp() override {
        write_text(proc / "101/comm", "Discord\n");
        // 20 bytes of path plus the terminating NUL make 21.
        write_text(proc / "101/cmdline", std::string("/opt/Discord/Discord\0", 21));
        std::filesystem::create_symlink("/opt/Discord/Discord", proc / "101/exe");

        write_text(proc / "202/comm", "steam\n");
        // 32 bytes of path, a NUL, "-silent" and a NUL make 41.
        write_text(proc / "202/cmdline",
                   std::string("/home/u/.steam/ubuntu12_32/steam\0-silent\0", 41));

        write_text(proc / "3/comm", "kworker/0:1\n");
        write_text(proc / "3/cmdline", "");

        write_text(proc / "self/comm", "not-a-process\n");
        write_text(proc / "uptime", "1.0 1.0\n");
        std::filesystem::create_directories(proc / "404");  // vanished: nothing left to read
    }
};

TEST_F(ProcFixture, ListsEveryNameOfReadableProcessesAndSkipsTheRest) {
    std::set<std::string> names = list_running_processes(proc.path());
    EXPECT_TRUE(names.contains("discord.exe"));
    EXPECT_TRUE(names.contains("steam.exe"));
    EXPECT_FALSE(names.contains("not-a-process.exe"));
    // Discord and steam each give one name from their sources; "self", "uptime" and the empty
    // "404" add nothing.
    EXPECT_EQ(names.size(), 3u) << "kworker gives one meaningless name, nothing else";
}

TEST(ProcessScan, AMissingRootGivesNothing) {
    EXPECT_TRUE(list_running_processes("/nonexistent/proc").empty());
}

TEST(ProcessScan, TheLiveListingHoldsThisProcess) {
    // Whatever runs the tests, its own executable must be among the names.
    auto self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    std::set<std::string> names = list_running_processes();
    EXPECT_FALSE(names.empty());
    bool found = false;
    for (const std::string& name : names) {
        // Only a ten-character prefix is compared, so a suffix such as ".exe" added to the listed
        // name does not matter.
        if (name.starts_with(self.substr(0, 10))) found = true;
    }
    EXPECT_TRUE(found) << self;
}

}  // namespace
}  // namespace quillmet
