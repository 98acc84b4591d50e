#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "storage/data_file.hpp"
#include "storage/storage_commands.hpp"
#include "storage/timer_file.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using testing::FaultyFileOperations;
using testing::folder_entries;
using testing::read_text;
using testing::Step;
using testing::TemporaryFolder;
using testing::write_text;

const std::string document_bytes = R"({"schemaVersion": 2, "sessions": [{"id": "s1"}],
    "activeTimer": {"status": "running", "lastHeartbeat": 100}})";

json heartbeat(std::uint64_t at) {
    return {{"activeTimer", {{"status", "running"}, {"lastHeartbeat", at}}}};
}

struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path path() const { return temporary.path(); }
    std::filesystem::path data() const { return path() / "quillmet.json"; }
    std::filesystem::path backup() const { return path() / "quillmet.bak.json"; }
    std::filesystem::path timer() const { return path() / "quillmet.timer.json"; }
};

json load_after_restart(const Folder& folder) {
    StorageState state(folder.path(), DataFolderKind::primary);
    StorageResponse loaded = get_storage_data(state);
    EXPECT_TRUE(loaded.success) << loaded.error;
    return loaded.success ? *loaded.data : json();
}

TEST(TimerSaves, AHeartbeatWritesTheTimerAloneAndTheNextStartFoldsItIn) {
    Folder folder;
    write_text(folder.data(), document_bytes);
    FaultyFileOperations files;
    StorageState state(folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);

    const int writes_before = files.count(Step::write_all);
    StorageResponse saved = save_storage_data(state, heartbeat(200));
    ASSERT_TRUE(saved.success) << saved.error;
    // One small write, of the timer file; the document and the backup stay.
    EXPECT_EQ(files.count(Step::write_all), writes_before + 1);
    EXPECT_EQ(read_text(folder.data()), document_bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.backup()));
    EXPECT_LT(std::filesystem::file_size(folder.timer()), 200u);
    EXPECT_EQ((*saved.data)["activeTimer"]["lastHeartbeat"], 200u);
    EXPECT_EQ((*saved.data)["sessions"][0]["id"], "s1");

    // The data file read alone is still a whole document, one heartbeat behind.
    EXPECT_EQ(json::parse(read_text(folder.data()))["activeTimer"]["lastHeartbeat"], 100u);
    EXPECT_EQ(load_after_restart(folder), *saved.data);
}

TEST(TimerSaves, AWholeSaveCarriesTheTimerIntoTheDocumentAndRemovesItsFile) {
    Folder folder;
    write_text(folder.data(), document_bytes);
    StorageState state(folder.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    ASSERT_TRUE(std::filesystem::exists(folder.timer()));

    StorageResponse whole = save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}});
    ASSERT_TRUE(whole.success) << whole.error;
    EXPECT_FALSE(std::filesystem::exists(folder.timer()));
    const json written = json::parse(read_text(folder.data()));
    EXPECT_EQ(written, *whole.data);
    EXPECT_EQ(written["activeTimer"]["lastHeartbeat"], 200u);
    // The backup is the data file as it stood, byte for byte.
    EXPECT_EQ(read_text(folder.backup()), document_bytes);

    // Heartbeats go beside the new document from then on.
    ASSERT_TRUE(save_storage_data(state, heartbeat(300)).success);
    EXPECT_EQ(load_after_restart(folder)["activeTimer"]["lastHeartbeat"], 300u);
    EXPECT_EQ(load_after_restart(folder)["tasks"][0]["id"], "t1");
}

// What can stand at the timer file's path when the program starts: none of
// it may win over the document, block the load or be taken for an error.
TEST(TimerSaves, AnyTimerFileThatIsNotTheLatestOfThisDocumentIsIgnored) {
    // A timer file as a heartbeat writes it, but beside another data file
    // (one more space in it is enough).
    std::string older;
    {
        Folder earlier;
        write_text(earlier.data(), document_bytes + " ");
        StorageState state(earlier.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        older = read_text(earlier.timer());
    }
    const std::string well_formed_elsewhere =
        timer_file_text(R"({"lastHeartbeat":999})", DocumentDigest{3, 4});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"torn", older.substr(0, older.size() / 2)},
        {"empty", ""},
        {"garbage", "\x01\x02 not json at all"},
        {"invalid UTF-8", "{\"activeTimer\": \"\xC3\x28\"}"},
        {"an array", "[1, 2, 3]"},
        {"a number", "42"},
        {"no identity", R"({"activeTimer": {"lastHeartbeat": 999}})"},
        {"identity of the wrong kind", R"({"activeTimer": 1, "dataFile": "quillmet.json"})"},
        {"extra members", older.substr(0, older.size() - 1) + R"(,"more":1})"},
        {"written beside another data file", well_formed_elsewhere},
        {"too deep", "{\"activeTimer\": " + std::string(100, '[') + std::string(100, ']') + "}"},
        {"huge", "{\"activeTimer\": \"" + std::string(2 << 20, 'x') + "\"}"},
        {"beside another data file", older},
    };
    for (const auto& [name, bytes] : cases) {
        Folder folder;
        write_text(folder.data(), document_bytes);
        write_text(folder.timer(), bytes);
        const json loaded = load_after_restart(folder);
        EXPECT_EQ(loaded["activeTimer"]["lastHeartbeat"], 100u) << name;
        EXPECT_EQ(loaded["sessions"][0]["id"], "s1") << name;
    }

    // One that was right until a later whole save stored a newer timer in
    // the document: a crash came between that save and the file's removal.
    {
        Folder folder;
        write_text(folder.data(), document_bytes);
        StorageState state(folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        const std::string superseded = read_text(folder.timer());
        ASSERT_TRUE(save_storage_data(state, {{"tasks", json::array()},
                                              {"activeTimer", heartbeat(300)["activeTimer"]}})
                        .success);
        write_text(folder.timer(), superseded);
        EXPECT_EQ(load_after_restart(folder)["activeTimer"]["lastHeartbeat"], 300u);
    }

    // The same files copied elsewhere (another disk, a stick mounted again,
    // where every file has a new inode) still hold the running timer.
    {
        Folder folder;
        write_text(folder.data(), document_bytes);
        {
            StorageState state(folder.path(), DataFolderKind::primary);
            ASSERT_TRUE(get_storage_data(state).success);
            ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        }
        Folder copy;
        for (const auto& name : {"quillmet.json", "quillmet.timer.json"}) {
            write_text(copy.path() / name, read_text(folder.path() / name));
        }
        EXPECT_EQ(load_after_restart(copy)["activeTimer"]["lastHeartbeat"], 200u);
    }

    // Nor a folder or a pipe in its place.
    for (const bool pipe : {false, true}) {
        Folder folder;
        write_text(folder.data(), document_bytes);
        if (pipe) {
            ASSERT_EQ(::mkfifo(folder.timer().c_str(), 0600), 0);
        } else {
            std::filesystem::create_directory(folder.timer());
        }
        EXPECT_EQ(load_after_restart(folder)["activeTimer"]["lastHeartbeat"], 100u) << pipe;
    }
}

TEST(TimerSaves, ReplacingOrEmptyingTheDocumentLeavesNoStaleTimer) {
    // An import in replace mode and the emptying of the history, each while
    // a timer runs, are whole saves; the stopped timer they store stays
    // stopped at the next start.
    const std::vector<json> whole_saves = {
        {{"sessions", json::array()}, {"activeTimer", nullptr}},
        {{"projects", json::array()},
         {"tasks", json::array()},
         {"sessions", {{{"id", "imported"}}}},
         {"presets", json::array()},
         {"settings", {{"theme", "dark"}}},
         {"activeTimer", nullptr}},
    };
    for (const json& whole : whole_saves) {
        Folder folder;
        write_text(folder.data(), document_bytes);
        StorageState state(folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        ASSERT_TRUE(save_storage_data(state, whole).success);
        const json loaded = load_after_restart(folder);
        EXPECT_TRUE(loaded["activeTimer"].is_null()) << whole.dump();
        EXPECT_EQ(loaded["sessions"], whole["sessions"]);
        EXPECT_EQ(folder_entries(folder.path()),
                  (std::vector<std::string>{"quillmet.bak.json", "quillmet.json"}));
    }
}

TEST(TimerSaves, GoThroughTheDocumentWhenItIsNotTheOneThisProgramWrote) {
    // Deleted, or replaced by another program, while the timer runs: the
    // heartbeat writes the document again, as any save would.
    for (const bool deleted : {true, false}) {
        Folder folder;
        write_text(folder.data(), document_bytes);
        StorageState state(folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        if (deleted) {
            std::filesystem::remove(folder.data());
        } else {
            write_text(folder.data(), R"({"edited": true})");
        }
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        const json written = json::parse(read_text(folder.data()));
        EXPECT_EQ(written["activeTimer"]["lastHeartbeat"], 200u) << deleted;
        EXPECT_EQ(written["sessions"][0]["id"], "s1") << deleted;
        EXPECT_FALSE(std::filesystem::exists(folder.timer())) << deleted;
        if (!deleted) {
            EXPECT_EQ(read_text(folder.backup()), R"({"edited": true})");
        }
    }

    // A timer too large for its file goes into the document too.
    Folder folder;
    write_text(folder.data(), document_bytes);
    StorageState state(folder.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    const json large = {{"activeTimer", {{"note", std::string(max_timer_file_size, 'n')}}}};
    ASSERT_TRUE(save_storage_data(state, large).success);
    EXPECT_EQ(json::parse(read_text(folder.data()))["activeTimer"], large["activeTimer"]);
    EXPECT_FALSE(std::filesystem::exists(folder.timer()));
}

TEST(TimerSaves, AFailedHeartbeatSaysWhyAndKeepsTheLastOne) {
    Folder folder;
    write_text(folder.data(), document_bytes);
    FaultyFileOperations files;
    StorageState state(folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);
    ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);

    files.fail_at(Step::write_all, ENOSPC, files.count(Step::write_all) + 1);
    StorageResponse failed = save_storage_data(state, heartbeat(300));
    ASSERT_FALSE(failed.success);
    EXPECT_EQ(failed.error, "No space left on device (os error 28)");
    EXPECT_EQ((*get_storage_data(state).data)["activeTimer"]["lastHeartbeat"], 200u);
    EXPECT_EQ(load_after_restart(folder)["activeTimer"]["lastHeartbeat"], 200u);
    for (const std::string& entry : folder_entries(folder.path())) {
        EXPECT_FALSE(entry.ends_with(".tmp")) << entry;
    }
}

// A child process saves heartbeats and whole saves in turn, each numbered,
// and reports every save that was answered; it is killed at a random moment.
// The next start must hold every answered save, and at most the one that
// was under way besides.
TEST(TimerSaves, AKillAtAnyMomentLosesNoAnsweredSave) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 24; ++round) {
        Folder folder;
        int answered_pipe[2];
        ASSERT_EQ(::pipe(answered_pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(answered_pipe[0]);
            StorageState state(folder.path(), DataFolderKind::primary);
            if (!get_storage_data(state).success) {
                ::_exit(2);
            }
            for (std::uint32_t save = 1;; ++save) {
                const json data = save % 4 == 0 ? json{{"tasks", {{{"save", save}}}}}
                                                : json{{"activeTimer", {{"save", save}}}};
                if (!save_storage_data(state, data, SaveAnswer::without_document).success) {
                    ::_exit(3);
                }
                if (::write(answered_pipe[1], &save, sizeof save) != sizeof save) {
                    ::_exit(4);
                }
            }
        }
        ::close(answered_pipe[1]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(2'000, 60'000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;

        std::uint32_t last_answered = 0;
        std::uint32_t save = 0;
        while (::read(answered_pipe[0], &save, sizeof save) == sizeof save) {
            last_answered = save;
        }
        ::close(answered_pipe[0]);

        // The last heartbeat and the last whole save up to a given save.
        auto expected_at = [](std::uint32_t upto) {
            std::uint32_t timer = 0;
            std::uint32_t tasks = 0;
            for (std::uint32_t n = 1; n <= upto; ++n) {
                (n % 4 == 0 ? tasks : timer) = n;
            }
            return std::pair{timer, tasks};
        };
        const json loaded = load_after_restart(folder);
        const std::uint32_t timer = loaded["activeTimer"].is_object()
                                        ? loaded["activeTimer"]["save"].get<std::uint32_t>()
                                        : 0;
        const std::uint32_t tasks =
            loaded["tasks"].empty() ? 0 : loaded["tasks"][0]["save"].get<std::uint32_t>();
        const auto found = std::pair{timer, tasks};
        EXPECT_TRUE(found == expected_at(last_answered) || found == expected_at(last_answered + 1))
            << "round " << round << ": answered up to " << last_answered << ", found timer "
            << timer << " and tasks " << tasks;
    }
}

}  // namespace
}  // namespace quillmet::storage
