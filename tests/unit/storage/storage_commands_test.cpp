/*
 * Tests for the storage commands, each run against a fresh temporary folder where the data file
 * and its backup are first put into known states. The main tables pair every starting state of the
 * two files with the answer `get_storage_data` or `save_storage_data` must give, and with the
 * bytes each file must hold afterwards. `FaultyFileOperations` records every file call and can
 * fail one chosen step with a chosen errno or throw at it. This lets the tests check the cache,
 * full disks, each failing call of a save, and the poisoned state. Further tests pin the JSON text
 * of an answer, the tray settings and how the data folder is handed to the file manager.
 */
#include "storage/storage_commands.hpp"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/open_data_folder.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using testing::data_file_text;
using testing::FaultyFileOperations;
using testing::folder_entries;
using testing::read_text;
using testing::Step;
using testing::TemporaryFolder;
using testing::write_text;

// The states a test puts each file in. Their integer values appear in failure labels, so their
// order matters when reading a failure: missing 0, invalid 1, valid_v1 2, valid_v2 3.
enum class FileState { missing, invalid, valid_v1, valid_v2 };
enum class BackupState { missing, invalid, valid };

// Truncated JSON that the parser refuses. check_outcome expects a refusal to mention "parse
// error", and a data file moved aside must still hold exactly these bytes.
const std::string invalid_bytes = "{\"sessions\": [";
// Schema 1, so a load has to migrate it. The tables expect these bytes to end up in the backup and
// the data file to be rewritten.
const std::string v1_bytes = R"({"schemaVersion": 1, "sessions": [{"id": "from-v1"}]})";
// Carries a stored theme and the unknown top-level key "mine", so tests can see that stored
// settings and unknown keys survive filling from the defaults.
const std::string v2_bytes =
    R"({"schemaVersion": 2, "sessions": [{"id": "from-v2"}], "settings": {"theme": "dark"}, "mine": 1})";
// Its own session id, so an answer shows whether it came from the backup rather than the data
// file.
const std::string backup_bytes = R"({"schemaVersion": 2, "sessions": [{"id": "from-backup"}]})";

// Every instance owns a new empty temporary folder. data() and backup() name the two files the
// storage is expected to use in it.
struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path data() const { return temporary.path() / "quillmet.json"; }
    std::filesystem::path backup() const { return temporary.path() / "quillmet.bak.json"; }
    // Refused data files the storage moved aside, recognised only by prefix and suffix. Whatever
    // the storage puts between them counts, so these tests never depend on that part of the name.
    std::vector<std::string> corrupt_files() const {
        std::vector<std::string> names;
        for (const std::string& name : folder_entries(temporary.path())) {
            if (name.starts_with("quillmet.corrupt-") && name.ends_with(".json")) {
                names.push_back(name);
            }
        }
        return names;
    }
};

// Writes only the files a state asks for. A missing state writes nothing, so the file is absent
// because the Folder starts empty.
void prepare(const Folder& folder, FileState data, BackupState backup) {
    switch (data) {
        case FileState::missing:
            break;
        case FileState::invalid:
            write_text(folder.data(), invalid_bytes);
            break;
        case FileState::valid_v1:
            write_text(folder.data(), v1_bytes);
            break;
        case FileState::valid_v2:
            write_text(folder.data(), v2_bytes);
            break;
    }
    if (backup == BackupState::invalid) {
        write_text(folder.backup(), invalid_bytes);
    } else if (backup == BackupState::valid) {
        write_text(folder.backup(), backup_bytes);
    }
}

// Requires a successful answer whose document has "sessions", because `at` throws otherwise. An
// empty list gives "none", which is how first-start cases differ from a failure, written as an
// empty session in Outcome.
std::string first_session(const StorageResponse& response) {
    const json& sessions = response.data->at("sessions");
    return sessions.empty() ? "none" : sessions[0]["id"].get<std::string>();
}

// The backup's bytes before the call, with "" for a missing file. This matches file_or_empty's ""
// for an absent file, so "unchanged" compares equal whether or not the file ever existed.
std::string initial_backup(BackupState backup) {
    return backup == BackupState::missing   ? ""
           : backup == BackupState::invalid ? invalid_bytes
                                            : backup_bytes;
}

// The data file's bytes before the call, on the same terms as initial_backup.
std::string initial_data(FileState data) {
    switch (data) {
        case FileState::invalid:
            return invalid_bytes;
        case FileState::valid_v1:
            return v1_bytes;
        case FileState::valid_v2:
            return v2_bytes;
        // Only FileState::missing reaches here.
        default:
            return "";
    }
}

// Lets a comparison treat an absent file as empty text instead of failing on the read.
std::string file_or_empty(const std::filesystem::path& path) {
    return std::filesystem::exists(path) ? read_text(path) : "";
}

// What a load or save with an empty cache must leave behind.
struct Outcome {
    // data and backup both set up the folder through prepare and give check_outcome the starting
    // bytes it compares against.
    FileState data;
    BackupState backup;
    std::string session;       // first session of the answer; empty: failure
    bool data_rewritten;       // the data file now holds the answer's document
    std::string backup_after;  // "old data" or "unchanged"
    bool corrupt_kept;         // the refused data file was moved aside
};

// A refusal must leave everything as it was: both files byte for byte, and no file moved aside. A
// success must answer schema 2 and either rewrite the data file as data_file_text of the answer or
// leave it untouched. The backup must either take the previous data bytes or stay as it was. At
// most one corrupt file may exist, holding the refused bytes, and no temporary file may remain. An
// ASSERT here ends only this helper, not the calling loop.
void check_outcome(const Outcome& test, const Folder& folder, const StorageResponse& response,
                   const std::string& label) {
    // For example F::valid_v1 with B::invalid as a load is labelled "load data=2 backup=1".
    const std::string name = label + " data=" + std::to_string(static_cast<int>(test.data)) +
                             " backup=" + std::to_string(static_cast<int>(test.backup));
    // Every caller builds a primary state, so is_fallback is always false here.
    EXPECT_EQ(response.is_fallback, false) << name;
    EXPECT_EQ(response.storage_path, folder.data().string()) << name;
    if (test.session.empty()) {
        ASSERT_FALSE(response.success) << name;
        EXPECT_NE(response.error.find("parse error"), std::string::npos) << name << response.error;
        EXPECT_EQ(file_or_empty(folder.data()), initial_data(test.data)) << name;
        EXPECT_EQ(file_or_empty(folder.backup()), initial_backup(test.backup)) << name;
        EXPECT_TRUE(folder.corrupt_files().empty()) << name;
        return;
    }
    ASSERT_TRUE(response.success) << name << ": " << response.error;
    EXPECT_EQ(first_session(response), test.session) << name;
    EXPECT_EQ((*response.data)["schemaVersion"], 2u) << name;
    if (test.data_rewritten) {
        EXPECT_EQ(read_text(folder.data()), data_file_text(*response.data)) << name;
    } else {
        EXPECT_EQ(read_text(folder.data()), initial_data(test.data)) << name;
    }
    // Any text other than "old data" is treated as "unchanged".
    if (test.backup_after == "old data") {
        EXPECT_EQ(read_text(folder.backup()), initial_data(test.data)) << name;
    } else {
        EXPECT_EQ(file_or_empty(folder.backup()), initial_backup(test.backup)) << name;
    }
    std::vector<std::string> corrupt = folder.corrupt_files();
    EXPECT_EQ(corrupt.size(), test.corrupt_kept ? 1u : 0u) << name;
    // The emptiness check keeps corrupt[0] in range when the count check above has already failed.
    if (test.corrupt_kept && !corrupt.empty()) {
        EXPECT_EQ(read_text(folder.temporary.path() / corrupt[0]), invalid_bytes) << name;
    }
    // Names ending ".tmp" or ".previous" would be leftovers of an interrupted write or
    // replacement.
    for (const std::string& entry : folder_entries(folder.temporary.path())) {
        EXPECT_FALSE(entry.ends_with(".tmp") || entry.ends_with(".previous")) << name << entry;
    }
}

using F = FileState;
using B = BackupState;

// The load table covers all 12 combinations. A missing or refused data file with a valid backup
// answers the backup and writes it as the data file, and a refused one is also moved aside. A
// refused data file with no valid backup is a failure that touches nothing. Schema 1 is migrated,
// and its old bytes become the backup. A valid schema 2 file is answered without being rewritten,
// even though the answer is filled from the defaults.
TEST(GetStorageData, OutcomesByTheStateOfBothFiles) {
    const std::vector<Outcome> cases = {
        {F::missing, B::missing, "none", true, "unchanged", false},
        {F::missing, B::invalid, "none", true, "unchanged", false},
        {F::missing, B::valid, "from-backup", true, "unchanged", false},
        {F::invalid, B::missing, "", false, "unchanged", false},
        {F::invalid, B::invalid, "", false, "unchanged", false},
        {F::invalid, B::valid, "from-backup", true, "unchanged", true},
        {F::valid_v1, B::missing, "from-v1", true, "old data", false},
        {F::valid_v1, B::invalid, "from-v1", true, "old data", false},
        {F::valid_v1, B::valid, "from-v1", true, "old data", false},
        {F::valid_v2, B::missing, "from-v2", false, "unchanged", false},
        {F::valid_v2, B::invalid, "from-v2", false, "unchanged", false},
        {F::valid_v2, B::valid, "from-v2", false, "unchanged", false},
    };
    // Each case gets its own Folder and a fresh StorageState, so no cached document carries over
    // between cases.
    for (const Outcome& test : cases) {
        Folder folder;
        prepare(folder, test.data, test.backup);
        StorageState state(folder.temporary.path(), DataFolderKind::primary);
        check_outcome(test, folder, get_storage_data(state), "load");
    }
}

// Without a cache, a save first reads the files the way a load does and then merges its change.
// Unlike a load, a valid schema 2 file is now rewritten and its previous bytes become the backup,
// because the document changed.
TEST(SaveStorageData, OutcomesByTheStateOfBothFilesWithoutACache) {
    const std::vector<Outcome> cases = {
        {F::missing, B::missing, "none", true, "unchanged", false},
        {F::missing, B::invalid, "none", true, "unchanged", false},
        // The backup may hold the only copy of the data: it is the base.
        {F::missing, B::valid, "from-backup", true, "unchanged", false},
        {F::invalid, B::missing, "", false, "unchanged", false},
        {F::invalid, B::invalid, "", false, "unchanged", false},
        {F::invalid, B::valid, "from-backup", true, "unchanged", true},
        {F::valid_v1, B::missing, "from-v1", true, "old data", false},
        {F::valid_v1, B::valid, "from-v1", true, "old data", false},
        {F::valid_v2, B::missing, "from-v2", true, "old data", false},
        {F::valid_v2, B::invalid, "from-v2", true, "old data", false},
    };
    for (const Outcome& test : cases) {
        Folder folder;
        prepare(folder, test.data, test.backup);
        StorageState state(folder.temporary.path(), DataFolderKind::primary);
        // Only activeTimer is merged, so the first session still shows which file served as the
        // base.
        StorageResponse response =
            save_storage_data(state, {{"activeTimer", {{"status", "running"}}}});
        check_outcome(test, folder, response, "save");
        if (response.success) {
            EXPECT_EQ((*response.data)["activeTimer"]["status"], "running");
        }
    }
}

// A fallback folder is reported with is_fallback. The answer keeps the stored theme and the
// unknown "mine" key. It takes dailyGoalMin 240 and a projects list of four from the defaults,
// because v2_bytes has neither.
TEST(GetStorageData, AnOldOrIncompleteDocumentIsAnsweredWhole) {
    Folder folder;
    write_text(folder.data(), v2_bytes);
    StorageState state(folder.temporary.path(), DataFolderKind::fallback);
    StorageResponse response = get_storage_data(state);
    ASSERT_TRUE(response.success);
    EXPECT_TRUE(response.is_fallback);
    EXPECT_EQ((*response.data)["settings"]["theme"], "dark");
    EXPECT_EQ((*response.data)["settings"]["dailyGoalMin"], 240u);
    EXPECT_EQ((*response.data)["mine"], 1u);
    EXPECT_EQ((*response.data)["projects"].size(), 4u);

    // A whole float 2.0 is an old schema: backed up and rewritten as 2.
    Folder old;
    // The check below looks for "2," so a file rewritten as 2.0 would not match. The float form
    // counts as an old schema, and its exact bytes go to the backup.
    write_text(old.data(), R"({"schemaVersion": 2.0})");
    StorageState old_state(old.temporary.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(old_state).success);
    EXPECT_EQ(read_text(old.backup()), R"({"schemaVersion": 2.0})");
    EXPECT_NE(read_text(old.data()).find("\"schemaVersion\": 2,"), std::string::npos);

    // A newer schema is refused and kept.
    Folder newer;
    // A schema above 2 is refused with its number in the message, and the file keeps its bytes.
    write_text(newer.data(), R"({"schemaVersion": 3})");
    StorageState newer_state(newer.temporary.path(), DataFolderKind::primary);
    StorageResponse refused = get_storage_data(newer_state);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "Versión de esquema no compatible: 3");
    EXPECT_EQ(read_text(newer.data()), R"({"schemaVersion": 3})");
}

// A first start in an empty folder answers the defaults and creates only the data file, with no
// backup and no temporary file. The text uses two-space indentation with top-level keys in
// alphabetical order.
TEST(GetStorageData, FirstStartWritesTheDefaultsInTheFileLayout) {
    Folder folder;
    StorageState state(folder.temporary.path(), DataFolderKind::primary);
    StorageResponse response = get_storage_data(state);
    ASSERT_TRUE(response.success);
    EXPECT_EQ(*response.data, default_storage_data());
    EXPECT_EQ(folder_entries(folder.temporary.path()), std::vector<std::string>{"quillmet.json"});
    std::string text = read_text(folder.data());
    EXPECT_TRUE(text.starts_with("{\n  \"activeTimer\": null,\n  \"presets\": [\n    {\n"));
    EXPECT_TRUE(text.ends_with("\n  \"tasks\": []\n}"));
    std::vector<std::string> top_level;
    // Only a top-level key follows a newline with exactly two spaces and a quote, since deeper
    // keys have more spaces before their quote. at + 4 skips the newline, the two spaces and the
    // opening quote, and the name runs to the next quote.
    for (std::size_t at = text.find("\n  \""); at != std::string::npos;
         at = text.find("\n  \"", at + 1)) {
        top_level.push_back(text.substr(at + 4, text.find('"', at + 4) - at - 4));
    }
    EXPECT_EQ(top_level,
              (std::vector<std::string>{"activeTimer", "presets", "projects", "schemaVersion",
                                        "sessions", "settings", "tasks"}));
}

// After the first load the data file is deleted, and the second load still answers from the cache.
// Its file-call count stays the same, which proves no file was touched.
TEST(StorageCache, LaterLoadsTouchNoFileAndSavesStartFromIt) {
    Folder folder;
    write_text(folder.data(), v2_bytes);
    FaultyFileOperations files;
    StorageState state(folder.temporary.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);

    std::filesystem::remove(folder.data());
    std::size_t calls_before = files.calls().size();
    StorageResponse cached = get_storage_data(state);
    ASSERT_TRUE(cached.success);
    EXPECT_EQ(first_session(cached), "from-v2");
    EXPECT_EQ(files.calls().size(), calls_before);

    // The deleted data file is written again from the cache, without a backup.
    ASSERT_TRUE(save_storage_data(state, {{"settings", {{"sound", false}}}}).success);
    // The rewritten file merges the new setting into the cached settings. The stored theme stays,
    // and there is no backup because no data file existed to keep.
    json written = json::parse(read_text(folder.data()));
    EXPECT_EQ(written["sessions"][0]["id"], "from-v2");
    EXPECT_EQ(written["settings"]["sound"], false);
    EXPECT_EQ(written["settings"]["theme"], "dark");
    EXPECT_FALSE(std::filesystem::exists(folder.backup()));

    // A change made by another program is not read, but it becomes the backup.
    write_text(folder.data(), R"({"edited": true})");
    ASSERT_TRUE(save_storage_data(state, {{"activeTimer", nullptr}}).success);
    EXPECT_EQ(read_text(folder.backup()), R"({"edited": true})");
    EXPECT_FALSE(json::parse(read_text(folder.data())).contains("edited"));
}

// One whole save, then two saves that change only activeTimer.
TEST(SaveStorageData, BackToBackSavesApplyInOrder) {
    Folder folder;
    StorageState state(folder.temporary.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    const json whole = {
        {"projects", json::array()},        {"tasks", {{{"id", "t1"}, {"custom", "x"}}}},
        {"sessions", json::array()},        {"presets", json::array()},
        {"settings", {{"theme", "light"}}}, {"activeTimer", nullptr}};
    ASSERT_TRUE(save_storage_data(state, whole).success);
    // Kept so the test can show that the heartbeats do not rewrite the data file.
    const std::string after_whole = read_text(folder.data());
    ASSERT_TRUE(save_storage_data(state, {{"activeTimer", {{"lastHeartbeat", 1u}}}}).success);
    StorageResponse last = save_storage_data(state, {{"activeTimer", {{"lastHeartbeat", 2u}}}});
    ASSERT_TRUE(last.success);
    // The heartbeats leave the data file as the whole save wrote it.
    EXPECT_EQ(read_text(folder.data()), after_whole);
    EXPECT_EQ((*last.data)["activeTimer"]["lastHeartbeat"], 2u);

    // What the next start reads is the last save of each kind, in order.
    StorageState restarted(folder.temporary.path(), DataFolderKind::primary);
    StorageResponse loaded = get_storage_data(restarted);
    ASSERT_TRUE(loaded.success);
    EXPECT_EQ(*loaded.data, *last.data);
    const json& stored = *loaded.data;
    EXPECT_EQ(stored["activeTimer"]["lastHeartbeat"], 2u);
    EXPECT_EQ(stored["tasks"][0]["custom"], "x");
    EXPECT_EQ(stored["settings"]["theme"], "light");
    EXPECT_EQ(stored["settings"]["closeToTray"], true);
    EXPECT_EQ(stored["projects"], json::array());
}

// Each pair holds values that compare equal. 240 and 240.0 differ only in form, and so do 0.0 and
// -0.0. After every save the file must match data_file_text of the answer, so a save that changes
// only the written form still rewrites it.
TEST(SaveStorageData, TheFileKeepsTheWrittenFormOfEveryNumber) {
    Folder folder;
    StorageState state(folder.temporary.path(), DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    // Each pair holds equal values that are written differently.
    const json forms[][2] = {
        {json::parse(R"({"settings":{"dailyGoalMin":240},"tasks":[{"estimate":2}]})"),
         json::parse(R"({"settings":{"dailyGoalMin":240.0},"tasks":[{"estimate":2.0}]})")},
        {json::parse(R"({"tasks":[{"estimate":0.0}]})"),
         json::parse(R"({"tasks":[{"estimate":-0.0}]})")},
    };
    for (const auto& pair : forms) {
        for (const json& data : pair) {
            StorageResponse saved = save_storage_data(state, data);
            ASSERT_TRUE(saved.success) << saved.error;
            EXPECT_EQ(read_text(folder.data()), data_file_text(*saved.data)) << data.dump();
        }
    }
    // The last save wrote -0.0, which must appear as written rather than be folded into 0.0.
    EXPECT_NE(read_text(folder.data()).find("-0.0"), std::string::npos);
}

// What can stand at a data file's path that must never be read.
enum class Unreadable { device_link, pipe, huge_file };

// Puts one unreadable kind at `path`. A link to /dev/zero would read without end, a FIFO would
// block the reader, and the sparse file is 257 << 20 = 269484032 bytes, one MiB over the limit.
void place(const std::filesystem::path& path, Unreadable kind) {
    switch (kind) {
        case Unreadable::device_link:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Unreadable::pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Unreadable::huge_file:
            // Sparse: it costs no disk, but reading it would cost 257 MiB.
            write_text(path, "{}");
            std::filesystem::resize_file(path, std::uintmax_t{257} << 20);
            break;
    }
}

// Each kind stands either as the data file beside a good backup or as the backup with no data
// file. In both places, load and save fail with the same text, nothing in the folder is created,
// moved or removed, and the good backup is neither read as a substitute nor changed.
TEST(StorageFiles, OnlyRegularFilesOfAtMost256MiBAreReadAndTheRestIsLeftInPlace) {
    struct Case {
        Unreadable kind;
        std::string_view reason;
    };
    const Case cases[] = {{Unreadable::device_link, "no es un archivo normal"},
                          {Unreadable::pipe, "no es un archivo normal"},
                          {Unreadable::huge_file, "ocupa más de 256 MiB"}};
    for (const Case& c : cases) {
        for (const bool as_backup : {false, true}) {
            // In place of the data file (with a good backup beside it), or in
            // place of the backup when there is no data file.
            Folder folder;
            const std::filesystem::path target = as_backup ? folder.backup() : folder.data();
            if (!as_backup) {
                write_text(folder.backup(), backup_bytes);
            }
            place(target, c.kind);
            // Snapshot of the folder, compared after both calls.
            const auto entries_before = folder_entries(folder.temporary.path());
            // For example "No se lee quillmet.bak.json: ocupa más de 256 MiB".
            const std::string expected =
                "No se lee " + target.filename().string() + ": " + std::string(c.reason);
            StorageState state(folder.temporary.path(), DataFolderKind::primary);
            StorageResponse loaded = get_storage_data(state);
            EXPECT_FALSE(loaded.success) << expected;
            EXPECT_EQ(loaded.error, expected);
            StorageResponse saved = save_storage_data(state, {{"activeTimer", nullptr}});
            EXPECT_FALSE(saved.success) << expected;
            EXPECT_EQ(saved.error, expected);

            EXPECT_EQ(folder_entries(folder.temporary.path()), entries_before) << expected;
            EXPECT_EQ(std::filesystem::symlink_status(target).type(),
                      c.kind == Unreadable::device_link ? std::filesystem::file_type::symlink
                      : c.kind == Unreadable::pipe      ? std::filesystem::file_type::fifo
                                                        : std::filesystem::file_type::regular)
                << expected;
            if (!as_backup) {
                EXPECT_EQ(read_text(folder.backup()), backup_bytes) << expected;
            }
        }
    }
}

// Null, an array, a number and a string are all refused before anything is written. Even a first
// start's default data file is not created, and the answer carries no document.
TEST(SaveStorageData, RefusesDataThatIsNotAnObjectAndWritesNothing) {
    for (const json& data : {json(nullptr), json::array({1}), json(5), json("text")}) {
        Folder folder;
        StorageState state(folder.temporary.path(), DataFolderKind::primary);
        StorageResponse response = save_storage_data(state, data);
        EXPECT_FALSE(response.success) << data.dump();
        EXPECT_EQ(response.error, "Los datos a guardar no son un objeto JSON");
        EXPECT_EQ(response.data, nullptr);
        EXPECT_TRUE(folder_entries(folder.temporary.path()).empty()) << data.dump();
    }
}

// A schemaVersion in the saved data is replaced by 2 in both the answer and the file.
TEST(SaveStorageData, StoresSchemaTwoWhateverTheDataSays) {
    Folder folder;
    StorageState state(folder.temporary.path(), DataFolderKind::primary);
    StorageResponse response = save_storage_data(state, {{"schemaVersion", 7u}});
    ASSERT_TRUE(response.success) << response.error;
    EXPECT_EQ((*response.data)["schemaVersion"], 2u);
    EXPECT_NE(read_text(folder.data()).find("\"schemaVersion\": 2,"), std::string::npos);
}

// A first successful save fills the cache and the file. A failing save must then leave both
// exactly as they were, even though its change adds, removes and breaks keys.
TEST(SaveStorageData, AFailedSaveLeavesTheCachedDocumentAsItWas) {
    Folder folder;
    FaultyFileOperations files;
    StorageState state(folder.temporary.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(save_storage_data(state, {{"mine", 1u}}).success);
    const json before = *get_storage_data(state).data;
    const std::string file_before = read_text(folder.data());

    // Every write from now on runs out of space.
    files.fail_at(Step::write_all, ENOSPC, files.count(Step::write_all) + 1, true);
    StorageResponse failed =
        save_storage_data(state, {{"settings", {{"theme", "dark"}, {"new", 1u}}},
                                  {"added", 1u},
                                  {"mine", nullptr},
                                  {"sessions", "not a list"}});
    ASSERT_FALSE(failed.success);
    // The text is the system's message for the errno with "(os error N)" after it, here 28 for
    // ENOSPC.
    EXPECT_EQ(failed.error, "No space left on device (os error 28)");
    EXPECT_EQ(*get_storage_data(state).data, before);
    EXPECT_EQ(read_text(folder.data()), file_before);

    // A save after a load that failed fails the same way and writes nothing.
    Folder broken;
    write_text(broken.data(), invalid_bytes);
    StorageState broken_state(broken.temporary.path(), DataFolderKind::primary);
    StorageResponse load = get_storage_data(broken_state);
    StorageResponse save = save_storage_data(broken_state, json::object());
    EXPECT_FALSE(load.success);
    EXPECT_EQ(save.error, load.error);
    EXPECT_EQ(folder_entries(broken.temporary.path()), std::vector<std::string>{"quillmet.json"});
}

// A save whose file call number N fails, for every N of the save: until the
// new bytes have the data file's name the save fails and neither the files
// nor what the host holds change; after it the file is the truth, so the
// host holds what it holds and the save succeeds, saying when the folder
// flush could not confirm it. Either way the host holds what a start reads.
// With and without hard links (the backup then is a copy, with a flush of
// its own).
TEST(SaveStorageData, AFailureAtAnyFileCallLeavesTheHostHoldingWhatTheFileHolds) {
    // `first` sets up the files, and `change` is the save whose calls are failed one at a time.
    const json first = {{"sessions", {{{"id", "a"}}}}, {"tasks", json::array()}};
    const json change = {{"sessions", json::array()}, {"tasks", {{{"id", "t"}}}}};
    // links false makes every link attempt fail with EPERM, which the test's comment says is how
    // FAT answers.
    for (const bool links : {true, false}) {
        // The calls of the save, as an undisturbed run makes them.
        std::vector<testing::Step> steps;
        {
            Folder folder;
            FaultyFileOperations files;
            if (!links) {
                files.fail_at(Step::link, EPERM, 1, true);
            }
            StorageState state(folder.temporary.path(), DataFolderKind::primary, files);
            ASSERT_TRUE(save_storage_data(state, first).success);
            const std::size_t before = files.calls().size();
            ASSERT_TRUE(save_storage_data(state, change).success);
            for (std::size_t at = before; at < files.calls().size(); ++at) {
                steps.push_back(files.calls()[at].step);
            }
        }
        // An empty list would make the loop below test nothing.
        ASSERT_FALSE(steps.empty());
        // Each index fails exactly one call of `change` with EIO in a fresh folder, assuming that
        // a run with the same setup makes the same calls in the same order.
        for (std::size_t failing = 0; failing < steps.size(); ++failing) {
            const std::string name = std::string(links ? "" : "without links, ") + "call " +
                                     std::to_string(failing + 1) + " of " +
                                     std::to_string(steps.size());
            Folder folder;
            FaultyFileOperations files;
            StorageState state(folder.temporary.path(), DataFolderKind::primary, files);
            ASSERT_TRUE(save_storage_data(state, first).success) << name;
            const json held_before = *get_storage_data(state).data;
            // The failing call's number among all calls of its step. That is the calls of that
            // step made before the save, plus those in `steps` up to and including this one. If
            // the setup made 1 write_all and steps is [open, write_all, write_all], failing = 2
            // gives occurrence 1 + 2 = 3.
            const int occurrence = files.count(steps[failing]) +
                                   static_cast<int>(std::count(
                                       steps.begin(), steps.begin() + failing + 1, steps[failing]));
            files.fail_at(steps[failing], EIO, occurrence);
            if (!links) {
                files.fail_at(Step::link, EPERM, 1, true);
            }
            StorageResponse saved = save_storage_data(state, change);

            // The held document must equal what a restart reads. A failure must also leave the
            // held document as before, and a success must hold the new tasks.
            const json held = *get_storage_data(state).data;
            StorageState restarted(folder.temporary.path(), DataFolderKind::primary);
            StorageResponse on_disk = get_storage_data(restarted);
            ASSERT_TRUE(on_disk.success) << name << ": " << on_disk.error;
            EXPECT_EQ(held, *on_disk.data) << name;
            if (saved.success) {
                EXPECT_EQ(held.at("tasks"), change.at("tasks")) << name;
            } else {
                EXPECT_EQ(held, held_before) << name;
                EXPECT_TRUE(saved.unconfirmed.empty()) << name;
            }
            // Only a failed folder flush still counts as a saved change. It reports the flush
            // error after unconfirmed_prefix, and every other failing step reports nothing
            // unconfirmed.
            if (steps[failing] == Step::sync_directory) {
                EXPECT_TRUE(saved.success) << name << ": " << saved.error;
                EXPECT_EQ(saved.unconfirmed,
                          std::string(unconfirmed_prefix) + "Input/output error (os error 5)")
                    << name;
            } else {
                EXPECT_TRUE(saved.unconfirmed.empty()) << name << ": " << saved.unconfirmed;
            }
            // The next save flushes again, and says nothing when that works.
            StorageResponse next = save_storage_data(state, {{"presets", json::array()}});
            ASSERT_TRUE(next.success) << name << ": " << next.error;
            EXPECT_TRUE(next.unconfirmed.empty()) << name;
            EXPECT_EQ(read_text(folder.data()), data_file_text(*next.data)) << name;
        }
    }
}

TEST(GetStorageData, ADocumentThatCannotBeBroughtUpToDateOnAFullDiskStillShows) {
    // The load would write (a migration, the backup in place of a missing or
    // refused data file) where nothing can be written: the document shows,
    // the files stay as they were, and a save says why it fails.
    struct Case {
        // The data file's state, beside a valid backup in every case, and the session the answer
        // must show.
        FileState data;
        std::string session;
    };
    for (const Case& c : {Case{F::valid_v1, "from-v1"}, Case{F::missing, "from-backup"},
                          Case{F::invalid, "from-backup"}}) {
        Folder folder;
        prepare(folder, c.data, B::valid);
        FaultyFileOperations files;
        // Occurrence 1 together with the true flag, as used elsewhere for "from now on", so no
        // byte can be written at any point.
        files.fail_at(Step::write_all, ENOSPC, 1, true);
        StorageState state(folder.temporary.path(), DataFolderKind::primary, files);
        StorageResponse loaded = get_storage_data(state);
        ASSERT_TRUE(loaded.success) << loaded.error;
        EXPECT_EQ(first_session(loaded), c.session);
        EXPECT_EQ((*loaded.data)["schemaVersion"], 2u);
        // The migration cannot write schema 2. The load still answers the migrated document, and
        // the v1 bytes appear both as the data file and as the backup.
        if (c.data == F::valid_v1) {
            // As a migration keeps it: the old file is the backup now.
            EXPECT_EQ(read_text(folder.data()), v1_bytes);
            EXPECT_EQ(read_text(folder.backup()), v1_bytes);
        } else {
            // The backup stays as it was and no data file is created from it. A refused data file
            // is still moved aside, which the corrupt-file count below checks.
            EXPECT_EQ(read_text(folder.backup()), backup_bytes);
            EXPECT_FALSE(std::filesystem::exists(folder.data()));
        }
        EXPECT_EQ(folder.corrupt_files().size(), c.data == F::invalid ? 1u : 0u);
        // The save needs a write and reports why it cannot make one.
        StorageResponse saved = save_storage_data(state, {{"tasks", json::array()}});
        EXPECT_EQ(saved.error, "No space left on device (os error 28)");
    }
}

// Field order of the answer text: success, then data or error, then isFallback, storagePath and
// revisions. Any staleChanges come last.
TEST(StorageResponseText, FieldsComeInTheirOrder) {
    Folder folder;
    StorageState state(folder.temporary.path(), DataFolderKind::fallback);
    StorageResponse loaded = get_storage_data(state);
    std::string text = storage_response_text(loaded);
    EXPECT_TRUE(text.starts_with("{\"success\":true,\"data\":{\"activeTimer\":null,"));
    // The revisions from the load, which the refused save and the stale request below must repeat
    // unchanged.
    const std::string revisions = json(loaded.revisions).dump();
    EXPECT_TRUE(text.ends_with(
        ",\"isFallback\":true,\"storagePath\":" + json(folder.data().string()).dump() +
        ",\"revisions\":" + revisions + "}"));
    // The document inside the text parses back to the defaults.
    EXPECT_EQ(json::parse(text)["data"], default_storage_data());

    // A refusal puts error where data would be and still reports the folder and the revisions.
    StorageResponse refused = save_storage_data(state, 5);
    EXPECT_EQ(storage_response_text(refused),
              "{\"success\":false,\"error\":\"Los datos a guardar no son un objeto JSON\","
              "\"isFallback\":true,\"storagePath\":" +
                  json(folder.data().string()).dump() + ",\"revisions\":" + revisions + "}");

    // A change that starts from another revision names its list last.
    SaveRequest stale{json::object(), {}, {{"tasks", {"p1-1", "p1-2", {}}}}};
    // A change to "tasks" that starts from another revision is named under staleChanges at the end
    // of the text.
    EXPECT_TRUE(storage_response_text(save_storage_request(state, stale))
                    .ends_with(",\"revisions\":" + revisions + ",\"staleChanges\":[\"tasks\"]}"));

    // A save stored without a confirmed flush says so after the data.
    StorageResponse unconfirmed;
    // A StorageResponse built by hand, with an empty storagePath and empty revisions. It shows
    // unconfirmed between success and isFallback when there is no document.
    unconfirmed.success = true;
    unconfirmed.unconfirmed = "sin confirmar";
    EXPECT_EQ(storage_response_text(unconfirmed),
              "{\"success\":true,\"unconfirmed\":\"sin confirmar\",\"isFallback\":false,"
              "\"storagePath\":\"\",\"revisions\":{}}");

    // A path that is not UTF-8 is answered with replacement characters.
    StorageResponse odd;
    // The byte 0xFF cannot start UTF-8 and is answered as U+FFFD, whose UTF-8 bytes are EF BF BD.
    odd.storage_path = "/tmp/\xFF/quillmet.json";
    EXPECT_NE(storage_response_text(odd).find("/tmp/\xEF\xBF\xBD/quillmet.json"),
              std::string::npos);
}

// SaveAnswer::without_document is checked both with a cached document and without one. Without
// one, the save has to read v2_bytes itself before merging.
TEST(SaveStorageData, AnAnswerWithoutTheDocumentSavesTheSameAndLeavesOnlyDataOut) {
    const json heartbeat = {{"activeTimer", {{"status", "running"}, {"lastHeartbeat", 7u}}}};
    // With and without a cached document (a save before any load reads the file).
    for (bool loaded_first : {true, false}) {
        Folder folder;
        write_text(folder.data(), v2_bytes);
        StorageState state(folder.temporary.path(), DataFolderKind::fallback);
        if (loaded_first) {
            ASSERT_TRUE(get_storage_data(state).success);
        }

        StorageResponse saved = save_storage_data(state, heartbeat, SaveAnswer::without_document);
        ASSERT_TRUE(saved.success) << saved.error;
        // The answer carries neither the document nor its text, and its JSON text has no data
        // field at all.
        EXPECT_FALSE(saved.data || saved.data_text) << loaded_first;
        EXPECT_EQ(storage_response_text(saved),
                  "{\"success\":true,\"isFallback\":true,\"storagePath\":" +
                      json(folder.data().string()).dump() +
                      ",\"revisions\":" + json(saved.revisions).dump() + "}");

        // Nothing of the save is lost: the next answer and the next start hold it.
        StorageState restarted(folder.temporary.path(), DataFolderKind::fallback);
        // A restart reads the heartbeat together with the file's sessions. The saving state's
        // cache holds the same document.
        const json stored = *get_storage_data(restarted).data;
        EXPECT_EQ(stored["activeTimer"], heartbeat["activeTimer"]) << loaded_first;
        EXPECT_EQ(stored["sessions"][0]["id"], "from-v2") << loaded_first;
        EXPECT_EQ(*get_storage_data(state).data, stored) << loaded_first;

        // A refused save still says why.
        StorageResponse refused = save_storage_data(state, 5, SaveAnswer::without_document);
        EXPECT_FALSE(refused.success);
        // Leaving out the document does not leave out a refusal's reason.
        EXPECT_EQ(refused.error, save_not_object_text);
    }
}

// The first answer's document must stay as it was after a later save changes the cache. A save
// must therefore not alter in place a document that an earlier answer still refers to.
TEST(StorageResponse, AnAnswerKeepsItsDocumentWhileLaterSavesChangeTheCache) {
    Folder folder;
    StorageState state(folder.temporary.path(), DataFolderKind::primary);
    StorageResponse first = get_storage_data(state);
    const json copy = *first.data;
    ASSERT_TRUE(save_storage_data(state, {{"activeTimer", {{"status", "paused"}}}}).success);
    EXPECT_EQ(*first.data, copy);
    EXPECT_EQ((*get_storage_data(state).data)["activeTimer"]["status"], "paused");
}

TEST(PoisonedStorage, AnEscapedExceptionRefusesEveryLaterCall) {
    Folder folder;
    write_text(folder.data(), v2_bytes);
    FaultyFileOperations files;
    // The exception thrown at the read escapes the first load and poisons the state.
    files.throw_at(Step::read_file);
    StorageState state(folder.temporary.path(), DataFolderKind::fallback, files);

    // The poisoned answer drops the state's own details: isFallback is false although the state is
    // a fallback, storagePath is empty and revisions is empty.
    const std::string poisoned =
        "{\"success\":false,\"error\":\"El estado del almacenamiento está bloqueado\","
        "\"isFallback\":false,\"storagePath\":\"\",\"revisions\":{}}";
    EXPECT_EQ(storage_response_text(get_storage_data(state)), poisoned);
    EXPECT_TRUE(state.is_poisoned());
    EXPECT_EQ(storage_response_text(get_storage_data(state)), poisoned);
    EXPECT_EQ(storage_response_text(save_storage_data(state, json::object())), poisoned);
    EXPECT_EQ(storage_data_dir(state).error().message,
              "El estado del almacenamiento está bloqueado");
    // A poisoned state answers true for the tray, the same as a failed load in TraySettings, and
    // the data file keeps its bytes.
    EXPECT_TRUE(tray_setting_enabled(state, TraySetting::minimize_to_tray));
    EXPECT_EQ(read_text(folder.data()), v2_bytes);

    bool launched = false;
    // The refusal comes before the launcher is called, so nothing is started.
    Result<void> opened = open_data_folder("main", state, [&](const auto&) -> Result<void> {
        launched = true;
        return {};
    });
    EXPECT_EQ(opened.error().message, "El estado del almacenamiento está bloqueado");
    EXPECT_FALSE(launched);
}

// Only a stored boolean false turns either tray setting off. The string "false" and the number 0
// do not. An empty settings object is filled with true, and an unparsable file also gives true.
TEST(TraySettings, OnlyAStoredFalseSwitchesTheTrayOff) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"settings": {"minimizeToTray": false, "closeToTray": false}})", false},
        {R"({"settings": {"minimizeToTray": true, "closeToTray": true}})", true},
        {R"({"settings": {"minimizeToTray": "false", "closeToTray": 0}})", true},
        {R"({"settings": {}})", true},  // filled from the defaults: true
        {"{broken", true},              // a failed load
    };
    for (const auto& [file, expected] : cases) {
        Folder folder;
        write_text(folder.data(), file);
        StorageState state(folder.temporary.path(), DataFolderKind::primary);
        EXPECT_EQ(tray_setting_enabled(state, TraySetting::minimize_to_tray), expected) << file;
        EXPECT_EQ(tray_setting_enabled(state, TraySetting::close_to_tray), expected) << file;
    }
}

TEST(OpenDataFolder, StartsTheFileManagerWithTheFolderAsOneArgument) {
    TemporaryFolder base;
    // A folder name full of quotes, $( ), ; and spaces. It must reach the launcher unchanged as a
    // single argument, so nothing in it is ever read as a command.
    const auto folder = base.path() / "a b 'quoted' \"double\" $(touch pwned) ; rm -rf x";
    StorageState state(folder, DataFolderKind::primary);
    std::vector<std::vector<std::string>> launches;
    Launcher recorder = [&](const std::vector<std::string>& arguments) -> Result<void> {
        launches.push_back(arguments);
        return {};
    };

    // Any window label other than "main" is refused before the launcher is called.
    Result<void> refused = open_data_folder("mini", state, recorder);
    EXPECT_EQ(refused.error().message,
              "Esta operación solo está disponible en la ventana principal");
    EXPECT_TRUE(launches.empty());

    // Two calls launch twice, so nothing remembers that the folder was already opened.
    ASSERT_TRUE(open_data_folder("main", state, recorder));
    ASSERT_TRUE(open_data_folder("main", state, recorder));
    ASSERT_EQ(launches.size(), 2u);
    // Exactly two arguments: the opener's name and the folder path as one element.
    EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", folder.string()}));

    Result<void> failed = open_data_folder("main", state, [](const auto&) -> Result<void> {
        return fail("No such file or directory (os error 2)");
    });
    // A launcher failure is passed on with a Spanish prefix in front of its own text.
    EXPECT_EQ(failed.error().message,
              "No se pudo abrir la carpeta de datos: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace quillmet::storage
