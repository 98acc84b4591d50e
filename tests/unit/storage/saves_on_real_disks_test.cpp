#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "storage/storage_commands.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using testing::FaultyFileOperations;
using testing::folder_entries;
using testing::read_text;
using testing::TemporaryFolder;
using testing::write_text;

const std::string document_bytes = R"({"schemaVersion": 2, "sessions": [{"id": "s1"}],
    "activeTimer": {"status": "running", "lastHeartbeat": 100}})";

json heartbeat(std::uint64_t at) {
    return {{"activeTimer", {{"status", "running"}, {"lastHeartbeat", at}}}};
}

json load_in(const std::filesystem::path& folder,
             FileOperations& files = files::system_file_operations()) {
    StorageState state(folder, DataFolderKind::primary, files);
    StorageResponse loaded = get_storage_data(state);
    EXPECT_TRUE(loaded.success) << loaded.error;
    return loaded.success ? *loaded.data : json();
}

// The same files seen after the file system was mounted again: FAT and exFAT
// number their inodes afresh at every mount (and when an inode leaves the
// cache), and a stick plugged in again may come back under another device
// number. Nothing in the files themselves changed.
class RemountedFileOperations : public FileOperations {
  public:
    SystemResult<files::FileStatus> status(const std::filesystem::path& path) override {
        SystemResult<files::FileStatus> status = FileOperations::status(path);
        if (status) {
            status->inode += 1000;
            status->device += 1;
        }
        return status;
    }
};

// A timer started after the last whole save lives only in the timer file. A
// power cut while it runs, then the next start on the same disk mounted
// again: the running timer must still be offered with its last heartbeat.
TEST(SavesOnRealDisks, TheTimerFileStillCountsAfterTheDiskIsMountedAgain) {
    TemporaryFolder folder;
    write_text(folder.path() / "quillmet.json", document_bytes);
    {
        StorageState state(folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    }
    RemountedFileOperations remounted;
    EXPECT_EQ(load_in(folder.path(), remounted)["activeTimer"]["lastHeartbeat"], 200u);
}

// A data file that is a symbolic link to a file elsewhere (a synced folder,
// say): the backup a save keeps must be a copy of what the data file held,
// not a second name of the link, which goes on showing whatever the far file
// becomes and breaks when it goes.
TEST(SavesOnRealDisks, TheBackupOfASymlinkedDataFileIsASnapshot) {
    TemporaryFolder folder;
    TemporaryFolder elsewhere;
    const std::filesystem::path real = elsewhere.path() / "real.json";
    write_text(real, document_bytes);
    std::filesystem::create_symlink(real, folder.path() / "quillmet.json");

    StorageState state(folder.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);

    const std::filesystem::path backup = folder.path() / "quillmet.bak.json";
    EXPECT_FALSE(std::filesystem::is_symlink(backup));
    EXPECT_EQ(read_text(backup), document_bytes);
    write_text(real, R"({"changed": "elsewhere"})");
    EXPECT_EQ(read_text(backup), document_bytes);
}

// A folder in the backup's place (left by another tool or by hand) cannot be
// replaced by a rename: the backup is written as a copy instead, so record
// and settings changes go on being saved.
TEST(SavesOnRealDisks, AFolderInTheBackupsPlaceDoesNotStopTheSaves) {
    TemporaryFolder folder;
    write_text(folder.path() / "quillmet.json", document_bytes);
    std::filesystem::create_directory(folder.path() / "quillmet.bak.json");

    StorageState state(folder.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    StorageResponse saved = save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}});
    EXPECT_TRUE(saved.success) << saved.error;
}

// What the storage must hold after save number `upto` of the sequence below.
struct Expected {
    json timer;
    json tasks;
    bool operator==(const Expected&) const = default;
};

// Heartbeats, whole saves (one of them the emptying that stops the timer) and
// heartbeats again, as a running timer and the user make them.
const std::vector<json>& save_sequence() {
    static const std::vector<json> saves = {
        heartbeat(1),
        {{"tasks", {{{"save", 2}}}}},
        heartbeat(3),
        heartbeat(4),
        {{"tasks", json::array()}, {"sessions", json::array()}, {"activeTimer", nullptr}},
        heartbeat(6),
        {{"tasks", {{{"save", 7}}}}},
    };
    return saves;
}

Expected expected_after(std::size_t upto) {
    Expected expected{json{{"status", "running"}, {"lastHeartbeat", 100}}, json::array()};
    for (std::size_t n = 0; n < upto; ++n) {
        const json& save = save_sequence()[n];
        if (save.contains("activeTimer")) {
            expected.timer = save["activeTimer"];
        }
        if (save.contains("tasks")) {
            expected.tasks = save["tasks"];
        }
    }
    return expected;
}

// Runs the sequence in a child that dies (as by kill -9) just before its
// `stop_at`-th file system call after the first load, on a file system with
// or without hard links; answers how many saves were answered, or none when
// the child ran to the end.
std::optional<std::size_t> run_until_killed(const std::filesystem::path& folder, int stop_at,
                                            bool without_links) {
    int answered[2];
    EXPECT_EQ(::pipe(answered), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answered[0]);
        FaultyFileOperations files;
        if (without_links) {
            files.fail_at(testing::Step::link, EPERM, 1, true);  // as FAT answers
        }
        StorageState state(folder, DataFolderKind::primary, files);
        if (!get_storage_data(state).success) {
            ::_exit(2);
        }
        int calls = 0;
        files.before = [&calls, stop_at](testing::Step, const std::string&) {
            if (++calls == stop_at) {
                ::_exit(9);
            }
        };
        for (std::size_t n = 0; n < save_sequence().size(); ++n) {
            if (!save_storage_data(state, save_sequence()[n], SaveAnswer::without_document)
                     .success) {
                ::_exit(3);
            }
            const std::size_t done = n + 1;
            if (::write(answered[1], &done, sizeof done) != sizeof done) {
                ::_exit(4);
            }
        }
        ::_exit(0);
    }
    ::close(answered[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::size_t last = 0;
    std::size_t done = 0;
    while (::read(answered[0], &done, sizeof done) == sizeof done) {
        last = done;
    }
    ::close(answered[0]);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 9) << "the child failed a save: " << code;
    if (code == 0) {
        return std::nullopt;
    }
    return last;
}

// A kill between any two file system calls of the sequence: the next start
// holds every answered save (at most the one under way besides), never a
// timer older than the document's, and the start and one save after it
// leave no temporary file behind.
TEST(SavesOnRealDisks, AKillBetweenAnyTwoCallsLosesNothingAndLeavesNothing) {
    for (const bool without_links : {false, true}) {
        for (int stop_at = 1;; ++stop_at) {
            TemporaryFolder folder;
            write_text(folder.path() / "quillmet.json", document_bytes);
            std::optional<std::size_t> answered =
                run_until_killed(folder.path(), stop_at, without_links);
            if (!answered) {
                break;
            }
            StorageState state(folder.path(), DataFolderKind::primary);
            StorageResponse loaded = get_storage_data(state);
            ASSERT_TRUE(loaded.success) << loaded.error;
            const Expected found{(*loaded.data)["activeTimer"], (*loaded.data)["tasks"]};
            EXPECT_TRUE(found == expected_after(*answered) ||
                        found == expected_after(*answered + 1))
                << (without_links ? "without links, " : "") << "killed before call " << stop_at
                << " after " << *answered << " answered saves: timer " << found.timer << ", tasks "
                << found.tasks;

            ASSERT_TRUE(save_storage_data(state, {{"presets", json::array()}}).success);
            for (const std::string& entry : folder_entries(folder.path())) {
                EXPECT_FALSE(entry.starts_with(".quillmet-"))
                    << (without_links ? "without links, " : "") << "killed before call " << stop_at
                    << ": " << entry << " stays";
            }
        }
    }
}

}  // namespace
}  // namespace quillmet::storage
