#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "storage/data_file.hpp"
#include "storage/json_reader.hpp"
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

using testing::heartbeat;
const std::string& document_bytes = testing::running_timer_document;

struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path path() const { return temporary.path(); }
    std::filesystem::path data() const { return path() / "quillmet.json"; }
    std::filesystem::path backup() const { return path() / "quillmet.bak.json"; }
    std::filesystem::path timer() const { return path() / "quillmet.timer.json"; }
};

json load_after_restart(const std::filesystem::path& folder,
                        FileOperations& files = files::system_file_operations()) {
    StorageState state(folder, DataFolderKind::primary, files);
    StorageResponse loaded = get_storage_data(state);
    EXPECT_TRUE(loaded.success) << loaded.error;
    return loaded.success ? *loaded.data : json();
}

json load_after_restart(const Folder& folder) { return load_after_restart(folder.path()); }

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
    // And one beside a data file of the very same size: only the content's
    // digest tells them apart.
    std::string same_size;
    {
        Folder earlier;
        std::string other = document_bytes;
        other.replace(other.find("s1"), 2, "s2");
        write_text(earlier.data(), other);
        StorageState state(earlier.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        same_size = read_text(earlier.timer());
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
        {"too deep", "{\"activeTimer\": " + std::string(200, '[') + std::string(200, ']') + "}"},
        {"huge", "{\"activeTimer\": \"" + std::string(2 << 20, 'x') + "\"}"},
        {"beside another data file", older},
        {"beside another data file of the same size", same_size},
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

// A timer as deep as a save may nest it is stored, and read back at the next
// start: the save and the timer file's reader share one limit.
TEST(TimerSaves, ATimerAsDeepAsTheSaveAllowsIsReadBack) {
    Folder folder;
    write_text(folder.data(), document_bytes);
    StorageState state(folder.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    // The save's object is the first level, the timer's outermost array the second.
    json deepest = json::array();
    for (std::size_t level = 2; level < max_nesting_depth; ++level) {
        deepest = json::array({deepest});
    }
    const json deep_timer = {{"activeTimer", deepest}};
    ASSERT_TRUE(nesting_within(deep_timer));
    ASSERT_FALSE(nesting_within(json{{"activeTimer", json::array({deepest})}}));
    StorageResponse saved = save_storage_data(state, deep_timer);
    ASSERT_TRUE(saved.success) << saved.error;
    ASSERT_TRUE(std::filesystem::exists(folder.timer()));
    EXPECT_EQ(load_after_restart(folder)["activeTimer"], deepest);
}

// A nearly full disk: the whole save that records a phase's session (with the
// next phase as the timer) fails, and so does every save that carries it
// again. Neither file changes, so the next start still has the phase whose
// session is unstored as the running timer, and recovery offers it.
TEST(TimerSaves, AFailedWholeSaveLeavesTheTimerOfTheUnstoredSession) {
    Folder folder;
    write_text(folder.data(), document_bytes);
    FaultyFileOperations files;
    StorageState state(folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);
    ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    const std::string data_before = read_text(folder.data());
    const std::string timer_before = read_text(folder.timer());

    files.fail_at(Step::write_all, ENOSPC, files.count(Step::write_all) + 1, true);
    const json next_phase = {{"status", "running"}, {"phase", "break"}, {"lastHeartbeat", 300}};
    const json sessions = {{{"id", "s2"}}, {{"id", "s1"}}};
    StorageResponse whole =
        save_storage_data(state, {{"sessions", sessions}, {"activeTimer", next_phase}});
    ASSERT_FALSE(whole.success);
    EXPECT_EQ(whole.error, "No space left on device (os error 28)");
    json carried = {{"sessions", sessions}, {"activeTimer", next_phase}};
    carried["activeTimer"]["lastHeartbeat"] = 400;
    EXPECT_FALSE(save_storage_data(state, carried, SaveAnswer::without_document).success);

    EXPECT_EQ(read_text(folder.data()), data_before);
    EXPECT_EQ(read_text(folder.timer()), timer_before);
    const json next_start = load_after_restart(folder);
    EXPECT_EQ(next_start["activeTimer"], heartbeat(200)["activeTimer"]);
    EXPECT_EQ(next_start["sessions"], json::array({{{"id", "s1"}}}));
    for (const std::string& entry : folder_entries(folder.path())) {
        EXPECT_FALSE(entry.starts_with(".quillmet-")) << entry;
    }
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
TEST(TimerSaves, TheTimerFileStillCountsAfterTheDiskIsMountedAgain) {
    TemporaryFolder folder;
    write_text(folder.path() / "quillmet.json", document_bytes);
    {
        StorageState state(folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    }
    RemountedFileOperations remounted;
    EXPECT_EQ(load_after_restart(folder.path(), remounted)["activeTimer"]["lastHeartbeat"], 200u);
}

// A data file that is a symbolic link to a file elsewhere (a synced folder,
// say): the link stays, and every save reaches the far file. The backup a
// save keeps must be a copy of what the data file held, not a second name of
// the link, which goes on showing whatever the far file becomes and breaks
// when it goes.
TEST(TimerSaves, ASymlinkedDataFileStaysALinkAndItsBackupIsASnapshot) {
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
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "quillmet.json"));
    EXPECT_EQ(json::parse(read_text(real))["tasks"][0]["id"], "t1");
    EXPECT_EQ(folder_entries(elsewhere.path()), std::vector<std::string>{"real.json"});

    // Heartbeats go beside it, and a start reads them through the link.
    ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t2"}}}}}).success);
    ASSERT_TRUE(save_storage_data(state, heartbeat(300)).success);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "quillmet.json"));
    EXPECT_EQ(json::parse(read_text(real))["tasks"][0]["id"], "t2");
    const json loaded = load_after_restart(folder.path());
    EXPECT_EQ(loaded["activeTimer"]["lastHeartbeat"], 300u);
    EXPECT_EQ(loaded["tasks"][0]["id"], "t2");

    write_text(real, R"({"changed": "elsewhere"})");
    EXPECT_NE(read_text(backup), R"({"changed": "elsewhere"})");
}

// A folder in the backup's place (left by another tool or by hand) cannot be
// replaced by a rename: the backup is written as a copy instead, so record
// and settings changes go on being saved.
TEST(TimerSaves, AFolderInTheBackupsPlaceDoesNotStopTheSaves) {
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

// The file systems the sequence runs on: an ordinary one, one without hard
// links (FAT answers EPERM), and one where a rename never replaces a file
// (some network and FUSE file systems, a file held open elsewhere), so that
// every replace takes the atomic replace's second way, through a side file.
enum class Disk { ordinary, without_links, without_replacing_renames };

const char* disk_name(Disk disk) {
    switch (disk) {
        case Disk::without_links:
            return "without links, ";
        case Disk::without_replacing_renames:
            return "without replacing renames, ";
        case Disk::ordinary:
        default:
            return "";
    }
}

class NoReplacingRenames : public FaultyFileOperations {
  public:
    SystemResult<void> rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) override {
        if (std::filesystem::exists(to)) {
            return std::unexpected(EBUSY);
        }
        return FaultyFileOperations::rename(from, to);
    }
};

// Runs the sequence in a child that dies (as by kill -9) just before its
// `stop_at`-th file system call after the first load, on the given disk;
// answers how many saves were answered, or none when the child ran to the
// end.
std::optional<std::size_t> run_until_killed(const std::filesystem::path& folder, int stop_at,
                                            Disk disk) {
    int answered[2];
    EXPECT_EQ(::pipe(answered), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answered[0]);
        NoReplacingRenames no_replacing_renames;
        FaultyFileOperations ordinary;
        FaultyFileOperations& files =
            disk == Disk::without_replacing_renames ? no_replacing_renames : ordinary;
        if (disk == Disk::without_links) {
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
// leave no temporary file behind, in the data folder nor, for a data file
// that is a symbolic link, beside the file it leads to. A kill between the
// two renames of the second way leaves the last answered content in the
// side file only; the start puts it back.
TEST(TimerSaves, AKillBetweenAnyTwoCallsLosesNothingAndLeavesNothing) {
    struct Layout {
        Disk disk;
        bool linked;
    };
    for (const Layout layout :
         {Layout{Disk::ordinary, false}, Layout{Disk::without_links, false},
          Layout{Disk::without_replacing_renames, false}, Layout{Disk::ordinary, true},
          Layout{Disk::without_replacing_renames, true}}) {
        const std::string on_disk =
            std::string(disk_name(layout.disk)) + (layout.linked ? "a linked data file, " : "");
        for (int stop_at = 1;; ++stop_at) {
            TemporaryFolder folder;
            TemporaryFolder elsewhere;
            if (layout.linked) {
                write_text(elsewhere.path() / "real.json", document_bytes);
                std::filesystem::create_symlink(elsewhere.path() / "real.json",
                                                folder.path() / "quillmet.json");
            } else {
                write_text(folder.path() / "quillmet.json", document_bytes);
            }
            std::optional<std::size_t> answered =
                run_until_killed(folder.path(), stop_at, layout.disk);
            if (!answered) {
                break;
            }
            StorageState state(folder.path(), DataFolderKind::primary);
            StorageResponse loaded = get_storage_data(state);
            ASSERT_TRUE(loaded.success) << loaded.error;
            const Expected found{(*loaded.data)["activeTimer"], (*loaded.data)["tasks"]};
            EXPECT_TRUE(found == expected_after(*answered) ||
                        found == expected_after(*answered + 1))
                << on_disk << "killed before call " << stop_at << " after " << *answered
                << " answered saves: timer " << found.timer << ", tasks " << found.tasks;

            ASSERT_TRUE(save_storage_data(state, {{"presets", json::array()}}).success);
            for (const TemporaryFolder* checked : {&folder, &elsewhere}) {
                for (const std::string& entry : folder_entries(checked->path())) {
                    EXPECT_FALSE(entry.starts_with(".quillmet-"))
                        << on_disk << "killed before call " << stop_at << ": " << entry << " stays";
                }
            }
            if (layout.linked) {
                EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "quillmet.json"))
                    << on_disk << "killed before call " << stop_at;
            }
        }
    }
}

}  // namespace
}  // namespace quillmet::storage
