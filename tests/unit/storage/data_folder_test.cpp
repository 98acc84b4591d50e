/*
 * Tests how the storage layer picks its data folder: it probes a folder for writing, keeps the
 * folder beside the executable or falls back to the user's folder, and copies the document across
 * when it falls back. `FaultyFileOperations` makes a chosen file step fail with a given errno at a
 * given occurrence and records each call. `Folders` builds a fresh program/user layout in a
 * temporary base for each case. The later tests check the same choice end to end through
 * `init_storage`, the load and save responses, the folder-opening command and the rules that
 * derive the folders from the environment.
 */
#include "storage/data_folder.hpp"

#include <errno.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "storage/open_data_folder.hpp"
#include "storage/storage_commands.hpp"
#include "storage/storage_response.hpp"
#include "storage/storage_state.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using testing::FaultyFileOperations;
using testing::folder_entries;
using testing::read_text;
using testing::Step;
using testing::TemporaryFolder;
using testing::write_text;

using Names = std::vector<std::string>;

// A note with the given members set; the rest as a fresh note has them.
DataFolderNote note_of(DataFolderMode mode, std::optional<WriteFailure> failure = std::nullopt,
                       std::optional<std::filesystem::path> copied_from = std::nullopt,
                       std::optional<std::string> copy_error = std::nullopt) {
    // Builds the expected note for whole-note comparisons; a member left at its fresh value must
    // also match, so cases that expect `unreadable` set it on the result afterwards.
    DataFolderNote note;
    note.mode = mode;
    note.primary_failure = failure;
    note.copied_from = std::move(copied_from);
    note.copy_error = std::move(copy_error);
    return note;
}

// The folder and its `program` parent do not exist yet, so a passing check must create the nested
// folders and then delete its probe file, leaving the new folder empty.
TEST(WriteTest, CreatesTheFolderAndLeavesNoProbe) {
    TemporaryFolder base;
    const auto folder = base.path() / "program" / "data";
    ASSERT_TRUE(check_folder_writable(system_file_operations(), folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(folder_entries(folder).empty());
}

TEST(WriteTest, AFailedProbeWriteIsReportedAndRemoved) {
    TemporaryFolder base;
    FaultyFileOperations files;
    // Only the write of the probe's contents fails here, after the probe file has already been
    // created, so the test also proves the probe is removed on that path.
    files.fail_at(Step::write_all, ENOSPC);
    Result<void> checked = check_folder_writable(files, base.path());
    ASSERT_FALSE(checked);
    // Error text is the system's message for the errno followed by its number in parentheses, as
    // ENOSPC gives "(os error 28)".
    EXPECT_EQ(checked.error().message, "No space left on device (os error 28)");
    // The probe created before the failed write must not survive; an empty folder shows it was
    // removed.
    EXPECT_TRUE(folder_entries(base.path()).empty());
    ASSERT_FALSE(files.calls().empty());
    bool probe_named = false;
    // The probe's path is recorded as the detail of its `create_exclusive` call; its file name
    // must carry this process's id between the fixed prefix and a trailing dash.
    for (const auto& call : files.calls()) {
        if (call.step == Step::create_exclusive) {
            std::string name = std::filesystem::path(call.detail).filename().string();
            // Each later `create_exclusive` call overwrites the flag, so the result reflects the
            // last probe created.
            probe_named =
                name.starts_with(".quillmet-write-test-" + std::to_string(::getpid()) + "-");
        }
    }
    EXPECT_TRUE(probe_named);
}

// A program folder (`<base>/program/data`) and the user's folder
// (`<base>/home/app/data`), each with the files a case puts there.
struct Folders {
    // Owns the temporary base; a new `Folders` per loop iteration keeps cases from seeing each
    // other's files.
    TemporaryFolder base;
    std::filesystem::path beside() const { return base.path() / "program" / "data"; }
    std::filesystem::path user() const { return base.path() / "home" / "app" / "data"; }
    // Portable plan: the folder beside the executable is tried first, with the user's folder as
    // fallback. The installed plan has no folder beside the executable at all.
    DataFolderPlan portable() const { return {beside(), user()}; }
    DataFolderPlan installed() const { return {std::nullopt, user()}; }

    void put(const std::filesystem::path& folder, std::string_view name,
             const std::string& text) const {
        // Creates the folder on demand, so a case that puts nothing in the user's folder leaves it
        // absent; `user_entries` then answers an empty list rather than failing.
        std::filesystem::create_directories(folder);
        write_text(folder / name, text);
    }
    Names user_entries() const {
        // An absent user's folder reads as empty, so tests can assert that nothing was created or
        // copied with a single comparison.
        return std::filesystem::exists(user()) ? folder_entries(user()) : Names{};
    }
};

// The document and backup texts differ, so a check can tell which file ended up where.
const std::string document_text = R"({"schemaVersion": 2, "sessions": [{"id": "s1"}]})";
const std::string backup_text = R"({"schemaVersion": 2, "sessions": []})";

TEST(ChooseDataFolder, AFolderThatFailsForLackOfRoomKeepsTheUsersDocument) {
    // The probe's write fails as a full disk or quota answers it; the data
    // file beside the executable keeps the folder, and the user's folder is
    // not even made.
    for (int error : {ENOSPC, EDQUOT}) {
        Folders folders;
        folders.put(folders.beside(), "quillmet.json", document_text);
        FaultyFileOperations files;
        files.fail_at(Step::write_all, error);
        Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
        ASSERT_TRUE(choice) << error;
        EXPECT_EQ(choice->folder, folders.beside());
        // The mode stays portable, with the failure recorded, because the data file beside the
        // executable can still be read and shown.
        EXPECT_EQ(choice->note, note_of(DataFolderMode::portable, WriteFailure::no_room));
        // Keeping the folder must happen before the fallback is even created, so no `home` tree
        // appears under the base.
        EXPECT_FALSE(std::filesystem::exists(folders.base.path() / "home"));
        EXPECT_EQ(folder_entries(folders.beside()), Names{"quillmet.json"});
    }
}

TEST(ChooseDataFolder, AFolderThatCannotBeWrittenGivesWayAndItsDocumentIsCopied) {
    struct Case {
        const char* name;
        int error;
        Step step;  // of the probe beside the executable
        bool data_file;
        bool backup;
        WriteFailure reason;
        std::optional<std::string> copied_from;  // file name beside the executable
        Names user_entries;
    };
    // The table fixes how errnos map to reasons: EROFS gives `read_only`; EACCES and EPERM give
    // `denied`; EIO and ENOTDIR give `unwritable`; ENOSPC gives `no_room`. `copied_from` names the
    // data file when there is one, else the backup.
    const Case cases[] = {
        {"read-only, both files",
         EROFS,
         Step::create_exclusive,
         true,
         true,
         WriteFailure::read_only,
         "quillmet.json",
         {"quillmet.bak.json", "quillmet.json"}},
        {"no permission",
         EACCES,
         Step::create_exclusive,
         true,
         false,
         WriteFailure::denied,
         "quillmet.json",
         {"quillmet.json"}},
        {"not permitted",
         EPERM,
         Step::write_all,
         true,
         false,
         WriteFailure::denied,
         "quillmet.json",
         {"quillmet.json"}},
        {"failing disk",
         EIO,
         Step::write_all,
         true,
         false,
         WriteFailure::unwritable,
         "quillmet.json",
         {"quillmet.json"}},
        // Only a backup: the folder is not kept for it (the load would have
        // to write the data file back), and the copy brings the backup.
        {"full, only a backup",
         ENOSPC,
         Step::write_all,
         false,
         true,
         WriteFailure::no_room,
         "quillmet.bak.json",
         {"quillmet.bak.json"}},
        {"full, no document",
         ENOSPC,
         Step::write_all,
         false,
         false,
         WriteFailure::no_room,
         std::nullopt,
         {}},
        {"no data folder possible",
         ENOTDIR,
         Step::create_directories,
         false,
         false,
         WriteFailure::unwritable,
         std::nullopt,
         {}},
    };
    for (const Case& test : cases) {
        Folders folders;
        // The folder beside is made for real even in the ENOTDIR case; that fault is injected at
        // the probe's `create_directories` step, so the real folder's presence does not matter.
        std::filesystem::create_directories(folders.beside());
        if (test.data_file) folders.put(folders.beside(), "quillmet.json", document_text);
        if (test.backup) folders.put(folders.beside(), "quillmet.bak.json", backup_text);
        FaultyFileOperations files;
        files.fail_at(test.step, test.error);
        Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
        ASSERT_TRUE(choice) << test.name;
        EXPECT_EQ(choice->folder, folders.user()) << test.name;
        EXPECT_EQ(choice->note.mode, DataFolderMode::fallback) << test.name;
        EXPECT_EQ(choice->note.primary_failure, test.reason) << test.name;
        // Expected source is the full path beside the executable, or no copy at all when neither
        // file exists.
        EXPECT_EQ(
            choice->note.copied_from,
            test.copied_from ? std::optional(folders.beside() / *test.copied_from) : std::nullopt)
            << test.name;
        EXPECT_FALSE(choice->note.copy_error) << test.name;
        // Byte for byte, and the originals stay as they were.
        EXPECT_EQ(folders.user_entries(), test.user_entries) << test.name;
        if (test.data_file) {
            // The original beside the executable is read back too, showing the copy left it
            // unchanged.
            EXPECT_EQ(read_text(folders.user() / "quillmet.json"), document_text);
            EXPECT_EQ(read_text(folders.beside() / "quillmet.json"), document_text);
        }
        if (test.backup) {
            EXPECT_EQ(read_text(folders.user() / "quillmet.bak.json"), backup_text);
        }
    }
}

TEST(ChooseDataFolder, TheCopyNeverReplacesADocumentOfTheUsersFolder) {
    // A data file there is the user's document: nothing is copied.
    Folders folders;
    folders.put(folders.beside(), "quillmet.json", document_text);
    folders.put(folders.user(), "quillmet.json", "kept as it is");
    FaultyFileOperations files;
    // Only the first `create_exclusive` fails by default, so the user's folder's own probe still
    // succeeds and the choice falls back to it.
    files.fail_at(Step::create_exclusive, EROFS);
    Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->folder, folders.user());
    EXPECT_FALSE(choice->note.copied_from);
    EXPECT_EQ(read_text(folders.user() / "quillmet.json"), "kept as it is");
    // The existing data file in the user's folder blocks the whole copy; no backup or other file
    // is added beside it.
    EXPECT_EQ(folders.user_entries(), Names{"quillmet.json"});
}

// The names of `folder` that start with `prefix`.
Names entries_starting(const std::filesystem::path& folder, std::string_view prefix) {
    // Keeps folder order, filtering by prefix only; used to find a backup set aside under a
    // generated suffix.
    Names found;
    for (const std::string& name : folder_entries(folder)) {
        if (name.starts_with(prefix)) {
            found.push_back(name);
        }
    }
    return found;
}

// A copy cut short (the program killed before the data file, which goes
// last) left a timer file and a backup; the document beside the executable
// has changed since (its timer stopped, its backup moved on). The completed
// copy holds what belongs to its data file and nothing else: no older timer
// state that could still name the same data file, and the other backup
// kept aside, never as this document's backup.
TEST(ChooseDataFolder, ACompletedCopyHoldsOnlyWhatBelongsToItsDataFile) {
    // The stale timer text is produced by a real save in a separate layout, so its contents are
    // exactly what the storage code writes for a running timer.
    std::string stale_timer;
    {
        Folders earlier;
        earlier.put(earlier.beside(), "quillmet.json", document_text);
        StorageState beside(earlier.beside(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(beside).success);
        // Saving an `activeTimer` writes `quillmet.timer.json` beside the data file; the load must
        // run first for the save to succeed.
        ASSERT_TRUE(save_storage_data(beside, {{"activeTimer", {{"lastHeartbeat", 7u}}}}).success);
        stale_timer = read_text(earlier.beside() / "quillmet.timer.json");
    }
    struct Case {
        const char* name;
        bool backup_beside;
    };
    for (const Case& test : {Case{"a backup beside", true}, Case{"no backup beside", false}}) {
        Folders folders;
        folders.put(folders.beside(), "quillmet.json", document_text);
        if (test.backup_beside) {
            folders.put(folders.beside(), "quillmet.bak.json", backup_text);
        }
        // These two files stand for what an interrupted earlier copy left in the user's folder
        // before its data file was written.
        folders.put(folders.user(), "quillmet.timer.json", stale_timer);
        // This backup's text differs from `backup_text`, so it cannot be mistaken for a copy of
        // the backup beside the executable.
        folders.put(folders.user(), "quillmet.bak.json", "an older backup");
        FaultyFileOperations files;
        files.fail_at(Step::create_exclusive, EROFS);
        Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
        ASSERT_TRUE(choice) << test.name;
        EXPECT_EQ(choice->folder, folders.user()) << test.name;
        EXPECT_EQ(choice->note.copied_from, folders.beside() / "quillmet.json") << test.name;
        // The leftover timer must be gone even though the document beside has no timer file of its
        // own to replace it.
        EXPECT_FALSE(std::filesystem::exists(folders.user() / "quillmet.timer.json")) << test.name;
        EXPECT_EQ(std::filesystem::exists(folders.user() / "quillmet.bak.json"), test.backup_beside)
            << test.name;
        if (test.backup_beside) {
            EXPECT_EQ(read_text(folders.user() / "quillmet.bak.json"), backup_text);
        }
        // The older backup survives exactly once, renamed with the `quillmet.bak-` prefix, never
        // as the new document's `quillmet.bak.json`.
        const Names aside = entries_starting(folders.user(), "quillmet.bak-");
        ASSERT_EQ(aside.size(), 1u) << test.name;
        EXPECT_EQ(read_text(folders.user() / aside[0]), "an older backup");
        EXPECT_EQ(read_text(folders.user() / "quillmet.json"), document_text);

        // Loading through the chosen folder proves the stale timer state is not picked up:
        // `activeTimer` comes back null.
        StorageState state(std::move(*choice));
        StorageResponse loaded = get_storage_data(state);
        ASSERT_TRUE(loaded.success) << loaded.error;
        EXPECT_EQ(loaded.data->at("activeTimer"), nullptr) << test.name;
    }

    // What a copy cut short left that is the very file beside the executable
    // is simply kept.
    Folders folders;
    folders.put(folders.beside(), "quillmet.json", document_text);
    folders.put(folders.beside(), "quillmet.bak.json", backup_text);
    // A leftover backup whose bytes equal the one beside the executable is kept in place; nothing
    // is set aside, so exactly two entries remain.
    folders.put(folders.user(), "quillmet.bak.json", backup_text);
    FaultyFileOperations files;
    files.fail_at(Step::create_exclusive, EROFS);
    ASSERT_TRUE(choose_data_folder(files, folders.portable()));
    EXPECT_EQ(folders.user_entries(), (Names{"quillmet.bak.json", "quillmet.json"}));
}

// A file beside the executable that is there but cannot be read (another
// owner's files on a stick, a failing disk): nothing is copied, the note
// says which file and why, and the next start, once it reads, copies it.
class UnreadableFile : public FaultyFileOperations {
  public:
    // Fails reads of one path with a chosen errno and leaves every other read to the base class's
    // behaviour.
    std::filesystem::path unreadable;
    int error = EACCES;
    SystemResult<std::string> read_file(const std::filesystem::path& path,
                                        std::size_t max_size) override {
        if (path == unreadable) {
            // The errno alone is the error value; the note's text is built from it, as EIO gives
            // "Input/output error (os error 5)".
            return std::unexpected(error);
        }
        return FaultyFileOperations::read_file(path, max_size);
    }
};

TEST(ChooseDataFolder, AFileBesideThatCannotBeReadIsCopiedAtALaterStart) {
    struct Case {
        const char* unreadable;
        int error;
        const char* text;
    };
    // Any one unreadable file blocks the copy, whether it is the data file, the backup or the
    // timer file.
    for (const Case& test : {Case{"quillmet.json", EACCES, "Permission denied (os error 13)"},
                             Case{"quillmet.json", EIO, "Input/output error (os error 5)"},
                             Case{"quillmet.bak.json", EACCES, "Permission denied (os error 13)"},
                             Case{"quillmet.timer.json", EIO, "Input/output error (os error 5)"}}) {
        Folders folders;
        folders.put(folders.beside(), "quillmet.json", document_text);
        folders.put(folders.beside(), "quillmet.bak.json", backup_text);
        folders.put(folders.beside(), "quillmet.timer.json", "{}");
        UnreadableFile files;
        files.unreadable = folders.beside() / test.unreadable;
        files.error = test.error;
        files.fail_at(Step::create_exclusive, EROFS);
        Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
        ASSERT_TRUE(choice) << test.unreadable;
        // Without a complete copy, the read-only folder beside the executable is kept, and the
        // note records both the failed path and the reason.
        EXPECT_EQ(choice->folder, folders.beside()) << test.unreadable;
        DataFolderNote expected =
            note_of(DataFolderMode::portable, WriteFailure::read_only, std::nullopt, test.text);
        expected.unreadable = folders.beside() / test.unreadable;
        EXPECT_EQ(choice->note, expected) << test.unreadable;
        EXPECT_EQ(folders.user_entries(), Names{}) << test.unreadable;

        // The second start uses ordinary reads on the same layout, so the deferred copy now
        // happens and the folder switches to the user's.
        FaultyFileOperations readable;
        readable.fail_at(Step::create_exclusive, EROFS);
        choice = choose_data_folder(readable, folders.portable());
        ASSERT_TRUE(choice) << test.unreadable;
        EXPECT_EQ(choice->folder, folders.user()) << test.unreadable;
        EXPECT_EQ(choice->note.copied_from, folders.beside() / "quillmet.json");
        EXPECT_EQ(read_text(folders.user() / "quillmet.json"), document_text);
    }
}

TEST(ChooseDataFolder, ACopyThatFailsHalfWayLeavesNothingInTheUsersFolder) {
    // The backup is copied, then the data file's write runs out of room: the
    // backup copy goes again, and the document is shown from beside the
    // executable (a later start tries the copy again).
    Folders folders;
    folders.put(folders.beside(), "quillmet.json", document_text);
    folders.put(folders.beside(), "quillmet.bak.json", document_text);
    FaultyFileOperations files;
    files.fail_at(Step::create_exclusive, EROFS);
    // The user's folder's probe writes first, then the backup's copy.
    files.fail_at(Step::write_all, ENOSPC, 3);
    Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
    ASSERT_TRUE(choice);
    // The half-made copy is abandoned: the document is still shown from the read-only folder, with
    // the copy error in the note.
    EXPECT_EQ(choice->folder, folders.beside());
    EXPECT_EQ(choice->note.copy_error, "No space left on device (os error 28)");
    // The backup already copied must be removed again, so the user's folder ends up with no files
    // at all.
    EXPECT_TRUE(folders.user_entries().empty());
}

TEST(ChooseDataFolder, WhenTheUsersFolderCannotTakeTheDocumentItIsShownFromWhereItIs) {
    struct Case {
        const char* name;
        Step step;
        int error;
        int occurrence;
        std::string copy_error;
    };
    // The probe beside the executable fails at its file's creation (EROFS),
    // so the user's folder's probe is the first write, and the copy's the
    // second; a failed publish leaves the temporary file to be removed.
    const Case cases[] = {
        {"the copy's write", Step::write_all, ENOSPC, 2, "No space left on device (os error 28)"},
        {"the copy's flush", Step::sync, EIO, 1, "Input/output error (os error 5)"},
        {"the user's folder", Step::create_directories, EACCES, 2,
         "Permission denied (os error 13)"},
    };
    for (const Case& test : cases) {
        Folders folders;
        folders.put(folders.beside(), "quillmet.json", document_text);
        FaultyFileOperations files;
        files.fail_at(Step::create_exclusive, EROFS);
        // Occurrence counts only calls of that step, so each case picks the copy's own call rather
        // than the probe's.
        files.fail_at(test.step, test.error, test.occurrence);
        Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
        ASSERT_TRUE(choice) << test.name;
        EXPECT_EQ(choice->folder, folders.beside()) << test.name;
        EXPECT_EQ(choice->note, note_of(DataFolderMode::portable, WriteFailure::read_only,
                                        std::nullopt, test.copy_error))
            << test.name;
        // Nothing half made: the next start tries the copy again.
        EXPECT_EQ(folders.user_entries(), Names{}) << test.name;
    }
}

TEST(ChooseDataFolder, WithoutADocumentAnywhereTheUsersFolderMustDo) {
    Folders folders;
    FaultyFileOperations files;
    files.fail_at(Step::create_exclusive, EROFS);
    // The beside probe stops at creation, so this first `write_all` failure hits the user's
    // folder's probe; with no document anywhere, the choice fails with that error.
    files.fail_at(Step::write_all, ENOSPC);
    Result<DataFolderChoice> choice = choose_data_folder(files, folders.portable());
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error().message, "No space left on device (os error 28)");

    // A full user's folder that holds the data file is kept all the same.
    folders.put(folders.user(), "quillmet.json", document_text);
    FaultyFileOperations full;
    full.fail_at(Step::create_exclusive, EROFS);
    full.fail_at(Step::write_all, ENOSPC);
    choice = choose_data_folder(full, folders.portable());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->folder, folders.user());
    EXPECT_EQ(choice->note.mode, DataFolderMode::fallback);
}

TEST(ChooseDataFolder, TheInstalledProgramUsesTheUsersFolderFromTheStart) {
    Folders folders;
    // A document beside where a portable copy would look is not looked at.
    folders.put(folders.beside(), "quillmet.json", document_text);
    Result<DataFolderChoice> choice =
        choose_data_folder(system_file_operations(), folders.installed());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->folder, folders.user());
    // An installed choice carries only its mode: no failure, no copy.
    EXPECT_EQ(choice->note, note_of(DataFolderMode::installed));
    EXPECT_TRUE(std::filesystem::is_directory(folders.user()));
    EXPECT_EQ(folders.user_entries(), Names{});
    EXPECT_EQ(folder_entries(folders.beside()), Names{"quillmet.json"});

    // Its folder full: kept while it holds the data file, else the error.
    FaultyFileOperations files;
    // The fourth argument keeps every `write_all` failing, not just the first; the same `files` is
    // reused below, so the second choice sees the same full disk.
    files.fail_at(Step::write_all, ENOSPC, 1, true);
    choice = choose_data_folder(files, folders.installed());
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error().message, "No space left on device (os error 28)");
    // With a data file present the full folder is kept rather than reported, the same rule as for
    // the portable fallback.
    folders.put(folders.user(), "quillmet.json", document_text);
    choice = choose_data_folder(files, folders.installed());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->folder, folders.user());
}

// JSON keys are written in a fixed order: mode, reason, copiedFrom, copyError, unreadable. Absent
// optionals are left out, and reasons use camelCase names.
TEST(DataFolderNote, IsToldAsTheAnswersFieldSays) {
    struct Case {
        DataFolderNote note;
        std::string text;
    };
    const Case cases[] = {
        {note_of(DataFolderMode::portable), R"({"mode":"portable"})"},
        {note_of(DataFolderMode::installed), R"({"mode":"installed"})"},
        {note_of(DataFolderMode::fallback, WriteFailure::read_only,
                 "/media/usb/data/quillmet.json"),
         R"({"mode":"fallback","reason":"readOnly","copiedFrom":"/media/usb/data/quillmet.json"})"},
        {note_of(DataFolderMode::portable, WriteFailure::denied, std::nullopt, "Disco lleno"),
         R"({"mode":"portable","reason":"denied","copyError":"Disco lleno"})"},
        {note_of(DataFolderMode::portable, WriteFailure::no_room),
         R"({"mode":"portable","reason":"noRoom"})"},
        {[] {
             // Built in a lambda because `unreadable` has no `note_of` parameter.
             DataFolderNote note = note_of(DataFolderMode::portable, WriteFailure::denied,
                                           std::nullopt, "Permission denied (os error 13)");
             note.unreadable = "/media/usb/data/quillmet.json";
             return note;
         }(),
         R"x({"mode":"portable","reason":"denied","copyError":"Permission denied (os error 13)",)x"
         R"x("unreadable":"/media/usb/data/quillmet.json"})x"},
        {note_of(DataFolderMode::fallback, WriteFailure::unwritable),
         R"({"mode":"fallback","reason":"unwritable"})"},
        // A path that is not UTF-8 still makes valid text.
        {note_of(DataFolderMode::fallback, std::nullopt, "/m/\xff/quillmet.json"),
         "{\"mode\":\"fallback\",\"copiedFrom\":\"/m/\xEF\xBF\xBD/quillmet.json\"}"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(data_folder_note_json(test.note), test.text);
    }
}

TEST(InitStorage, TheLoadShowsTheCopiedDocumentAndTellsWhatHappened) {
    Folders folders;
    folders.put(folders.beside(), "quillmet.json", document_text);
    FaultyFileOperations files;
    files.fail_at(Step::create_exclusive, EROFS);
    // Runs the whole start-up path: folder choice, copy and state construction.
    Result<StorageState> state = init_storage(folders.portable(), files);
    ASSERT_TRUE(state);
    // After falling back, the state's data directory is the user's folder, not the folder beside.
    EXPECT_EQ(storage_data_dir(*state).value(), folders.user());

    const nlohmann::json answer =
        nlohmann::json::parse(storage_response_text(get_storage_data(*state)));
    ASSERT_EQ(answer.at("success"), true) << answer.dump();
    EXPECT_EQ(answer.at("data").at("sessions"), nlohmann::json::parse(R"([{"id": "s1"}])"));
    // A fallback load reports `isFallback` and the path of the copied data file, and repeats the
    // data folder note in its response.
    EXPECT_EQ(answer.at("isFallback"), true);
    EXPECT_EQ(answer.at("storagePath"), (folders.user() / "quillmet.json").string());
    EXPECT_EQ(answer.at("dataFolder"),
              (nlohmann::json{{"mode", "fallback"},
                              {"reason", "readOnly"},
                              {"copiedFrom", (folders.beside() / "quillmet.json").string()}}));
}

// The timer is saved beside the executable before the fallback, so the copy must bring the timer
// file along with the data file.
TEST(InitStorage, TheCopyKeepsTheRunningTimersLatestState) {
    // A timer ran beside the executable until its folder became read-only.
    Folders folders;
    folders.put(folders.beside(), "quillmet.json", document_text);
    {
        StorageState beside(folders.beside(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(beside).success);
        ASSERT_TRUE(save_storage_data(beside, {{"activeTimer", {{"lastHeartbeat", 7u}}}}).success);
    }
    FaultyFileOperations files;
    files.fail_at(Step::create_exclusive, EROFS);
    Result<StorageState> state = init_storage(folders.portable(), files);
    ASSERT_TRUE(state);
    StorageResponse loaded = get_storage_data(*state);
    ASSERT_TRUE(loaded.success) << loaded.error;
    // The copied timer state is loaded unchanged next to the copied sessions.
    EXPECT_EQ(loaded.data->at("activeTimer"), (nlohmann::json{{"lastHeartbeat", 7u}}));
    EXPECT_EQ(loaded.data->at("sessions"), nlohmann::json::parse(R"([{"id": "s1"}])"));
}

TEST(InitStorage, AFolderKeptWithoutRoomLoadsTheDocumentAndEachSaveSaysWhy) {
    Folders folders;
    folders.put(folders.beside(), "quillmet.json", document_text);
    FaultyFileOperations files;
    // Every write fails as on a full disk, the probe's and the saves'.
    files.fail_at(Step::write_all, ENOSPC, 1, true);
    Result<StorageState> state = init_storage(folders.portable(), files);
    ASSERT_TRUE(state);

    const nlohmann::json loaded =
        nlohmann::json::parse(storage_response_text(get_storage_data(*state)));
    ASSERT_EQ(loaded.at("success"), true) << loaded.dump();
    EXPECT_EQ(loaded.at("data").at("sessions").size(), 1u);
    // Kept without room is still portable mode, so `isFallback` is false while the note gives the
    // reason.
    EXPECT_EQ(loaded.at("isFallback"), false);
    EXPECT_EQ(loaded.at("dataFolder"),
              (nlohmann::json{{"mode", "portable"}, {"reason", "noRoom"}}));

    // Two saves in a row both fail with the same message, showing that one failure does not change
    // later saves.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const nlohmann::json saved = nlohmann::json::parse(storage_response_text(
            save_storage_data(*state, nlohmann::json{{"sessions", nlohmann::json::array()}})));
        EXPECT_EQ(saved.at("success"), false);
        EXPECT_EQ(saved.at("error"), "No space left on device (os error 28)");
    }
    // Failed saves leave the document beside untouched and never create a fallback folder.
    EXPECT_EQ(read_text(folders.beside() / "quillmet.json"), document_text);
    EXPECT_FALSE(std::filesystem::exists(folders.base.path() / "home"));
}

TEST(InitStorage, TheFileManagerOpensTheFolderActuallyUsed) {
    struct Case {
        const char* name;
        bool installed;
        int beside_error;  // of the probe beside the executable; 0: none
        bool user_folder;  // the user's folder is the one used
    };
    const Case cases[] = {
        {"portable", false, 0, false},
        {"fallen back", false, EROFS, true},
        {"installed", true, 0, true},
    };
    for (const Case& test : cases) {
        Folders folders;
        FaultyFileOperations files;
        // Zero means no injected fault, so the folder beside passes its probe and is kept.
        if (test.beside_error != 0) files.fail_at(Step::create_exclusive, test.beside_error);
        Result<StorageState> state =
            init_storage(test.installed ? folders.installed() : folders.portable(), files);
        ASSERT_TRUE(state) << test.name;
        std::vector<std::string> started;
        ASSERT_TRUE(
            open_data_folder("main", *state, [&](const std::vector<std::string>& arguments) {
                started = arguments;
                return Result<void>{};
            }));
        const auto expected = test.user_folder ? folders.user() : folders.beside();
        // The command opens whichever folder `init_storage` actually settled on, not the one the
        // plan tried first.
        EXPECT_EQ(started, (std::vector<std::string>{"xdg-open", expected.string()})) << test.name;
    }
}

TEST(DataFolders, FollowTheBaseDirectoryRules) {
    struct Case {
        std::optional<std::string_view> xdg_data_home;
        std::optional<std::string_view> home;
        std::string expected;  // empty: no folder
    };
    // An absolute XDG data home wins. An unset, empty or relative one falls back to `.local/share`
    // under the home directory. With neither usable value, no folder can be derived.
    const std::vector<Case> cases = {
        {"/x/share", "/home/u", "/x/share/app.quillmet.Quillmet/data"},
        {std::nullopt, "/home/u", "/home/u/.local/share/app.quillmet.Quillmet/data"},
        {"", "/home/u", "/home/u/.local/share/app.quillmet.Quillmet/data"},
        {"relative/share", "/home/u", "/home/u/.local/share/app.quillmet.Quillmet/data"},
        {"/x/share", std::nullopt, "/x/share/app.quillmet.Quillmet/data"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "", ""},
    };
    for (const Case& test : cases) {
        Result<std::filesystem::path> folder = fallback_data_folder(test.xdg_data_home, test.home);
        if (test.expected.empty()) {
            ASSERT_FALSE(folder);
            // The failure message is compared exactly, so any change to its wording breaks this
            // test.
            EXPECT_EQ(folder.error().message, "No se encontró la carpeta personal del usuario");
        } else {
            ASSERT_TRUE(folder) << test.expected;
            EXPECT_EQ(folder->string(), test.expected);
        }
    }
    // The folder beside is the program's directory with `data` appended.
    EXPECT_EQ(primary_data_folder("/opt/quillmet"), std::filesystem::path("/opt/quillmet/data"));
}

}  // namespace
}  // namespace quillmet::storage
