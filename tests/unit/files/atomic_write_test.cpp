#include "files/atomic_write.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/system_error_text.hpp"
#include "file_test_support.hpp"

namespace quillmet::files {
namespace {

using testing::FaultyFileOperations;
using testing::folder_entries;
using testing::read_text;
using testing::Step;
using testing::TemporaryFolder;
using testing::write_text;

const std::vector<std::string> only_target = {"quillmet.json"};

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNothingElse) {
    TemporaryFolder folder;
    FaultyFileOperations files;
    const auto target = folder.path() / "sub" / "quillmet.json";
    ASSERT_TRUE(atomic_write(files, target, "first"));
    ASSERT_TRUE(atomic_write(files, target, "second"));
    EXPECT_EQ(read_text(target), "second");
    EXPECT_EQ(folder_entries(target.parent_path()), only_target);
}

// Bytes kept in pieces land as the one text they make, however the pieces
// fall on the blocks they are gathered into (a mebibyte each): small and
// empty ones, one that fills a block exactly, ones larger than a block.
TEST(AtomicWrite, PiecesLandAsTheTextTheyMake) {
    constexpr std::size_t block = std::size_t{1} << 20;
    const std::string small(300, 's');
    const std::string exact(block, 'e');
    const std::string large(3 * block + 7, 'l');
    struct Case {
        const char* what;
        std::vector<std::string_view> pieces;
    };
    const Case cases[] = {
        {"none", {}},
        {"one empty", {""}},
        {"small and empty", {"{", "", small, "", "}"}},
        {"a block exactly after a small one", {small, exact, small}},
        {"larger than a block between small ones", {small, large, "", small, large}},
        {"many small across blocks", std::vector<std::string_view>(8000, small)},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.what);
        TemporaryFolder folder;
        FaultyFileOperations files;
        const auto target = folder.path() / "quillmet.json";
        ASSERT_TRUE(atomic_write(files, target, test_case.pieces));
        std::string joined;
        for (const std::string_view piece : test_case.pieces) joined += piece;
        EXPECT_EQ(read_text(target), joined);
        EXPECT_EQ(files.count(Step::write_all), 1);
        EXPECT_EQ(folder_entries(folder.path()), only_target);
    }
}

TEST(AtomicWrite, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
    TemporaryFolder folder;
    FaultyFileOperations files;
    write_text(folder.path() / "quillmet.json", "old");
    ASSERT_TRUE(atomic_write(files, folder.path() / "quillmet.json", "new"));
    std::vector<Step> steps = files.steps();
    auto position = [&](Step step) {
        return std::find(steps.begin(), steps.end(), step) - steps.begin();
    };
    EXPECT_LT(position(Step::write_all), position(Step::sync));
    EXPECT_LT(position(Step::sync), position(Step::close));
    EXPECT_LT(position(Step::close), position(Step::rename));
    EXPECT_LT(position(Step::rename), position(Step::sync_directory));
    EXPECT_EQ(files.count(Step::rename), 1);
}

TEST(AtomicWrite, AFailedStepBeforeTheRenameKeepsTheOldFileAndRemovesTheTemporary) {
    struct Case {
        Step step;
        int error;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Step::create_directories, EACCES, "Permission denied (os error 13)"},
        {Step::create_exclusive, EROFS, "Read-only file system (os error 30)"},
        {Step::set_mode, EROFS, "Read-only file system (os error 30)"},
        {Step::write_all, ENOSPC, "No space left on device (os error 28)"},
        {Step::sync, EIO, "Input/output error (os error 5)"},
        {Step::close, EDQUOT, "Disk quota exceeded (os error 122)"},
    };
    for (const Case& test : cases) {
        TemporaryFolder folder;
        FaultyFileOperations files;
        const auto target = folder.path() / "quillmet.json";
        write_text(target, "old");
        files.fail_at(test.step, test.error);
        Result<WriteOutcome> written = atomic_write(files, target, "new");
        ASSERT_FALSE(written) << test.text;
        EXPECT_EQ(written.error().message, test.text);
        EXPECT_EQ(read_text(target), "old") << test.text;
        EXPECT_EQ(folder_entries(folder.path()), only_target) << test.text;
    }
}

TEST(AtomicWrite, RenameBranches) {
    struct Case {
        const char* name;
        bool target_exists;
        std::vector<std::pair<int, int>> rename_faults;  // occurrence, errno
        bool side_removal_fails;
        std::string error;  // empty: success
        std::string content;
        std::size_t side_files;
    };
    const std::vector<Case> cases = {
        {"new target, rename fails",
         false,
         {{1, EACCES}},
         false,
         "Permission denied (os error 13)",
         "",
         0},
        {"first rename fails, second works", true, {{1, EBUSY}}, false, "", "new", 0},
        {"side file cannot be removed", true, {{1, EBUSY}}, true, "", "new", 1},
        {"target cannot be moved aside",
         true,
         {{1, EBUSY}, {2, EPERM}},
         false,
         "Operation not permitted (os error 1)",
         "old",
         0},
        {"second rename fails, old file moved back",
         true,
         {{1, EBUSY}, {3, EXDEV}},
         false,
         "Invalid cross-device link (os error 18)",
         "old",
         0},
        {"second rename meets an existing file: first error",
         true,
         {{1, EBUSY}, {3, EEXIST}},
         false,
         "Device or resource busy (os error 16)",
         "old",
         0},
    };
    for (const Case& test : cases) {
        TemporaryFolder folder;
        FaultyFileOperations files;
        const auto target = folder.path() / "quillmet.json";
        if (test.target_exists) {
            write_text(target, "old");
        }
        // One rule per step: the faults are applied in order of occurrence.
        std::map<int, int> faults(test.rename_faults.begin(), test.rename_faults.end());
        int calls = 0;
        struct RenameFaults : FaultyFileOperations {
            std::map<int, int>* faults;
            int* calls;
            SystemResult<void> rename(const std::filesystem::path& from,
                                      const std::filesystem::path& to) override {
                auto fault = faults->find(++*calls);
                if (fault != faults->end()) {
                    return std::unexpected(fault->second);
                }
                return FaultyFileOperations::rename(from, to);
            }
        } renames;
        renames.faults = &faults;
        renames.calls = &calls;
        if (test.side_removal_fails) {
            renames.fail_at(Step::remove_file, EBUSY, 1, true);
        }
        Result<WriteOutcome> written = atomic_write(renames, target, "new");
        if (test.error.empty()) {
            EXPECT_TRUE(written) << test.name << ": " << written.error().message;
        } else {
            ASSERT_FALSE(written) << test.name;
            EXPECT_EQ(written.error().message, test.error) << test.name;
        }
        std::vector<std::string> entries = folder_entries(folder.path());
        std::size_t temporaries = 0;
        std::size_t sides = 0;
        for (const std::string& name : entries) {
            temporaries += name.ends_with(".tmp");
            sides += name.ends_with(".previous");
        }
        EXPECT_EQ(temporaries, 0u) << test.name;
        EXPECT_EQ(sides, test.side_files) << test.name;
        if (test.content.empty()) {
            EXPECT_FALSE(std::filesystem::exists(target)) << test.name;
        } else {
            EXPECT_EQ(read_text(target), test.content) << test.name;
        }
    }
}

// A file system that keeps no modes (FAT through FUSE answers ENOSYS, others
// EPERM or EOPNOTSUPP) still takes the new content.
TEST(AtomicWrite, AFileSystemWithoutModesStillSaves) {
    for (int error : {ENOSYS, EPERM, EOPNOTSUPP}) {
        TemporaryFolder folder;
        FaultyFileOperations files;
        const auto target = folder.path() / "quillmet.json";
        write_text(target, "old");
        files.fail_at(Step::set_mode, error, 1, true);
        Result<WriteOutcome> written = atomic_write(files, target, "new");
        EXPECT_TRUE(written) << error << ": " << written.error().message;
        EXPECT_EQ(read_text(target), "new") << error;
        EXPECT_EQ(folder_entries(folder.path()), only_target) << error;
    }
}

// The folder flush makes the rename durable. Once the new bytes have the
// target's name the replace has happened, so a disk that fails the flush
// after it makes the replace say that it is unconfirmed, and why (a power
// cut could take it back); a new file, which has no old content to keep,
// fails. A file system that has no such flush has done all it can.
TEST(AtomicWrite, AFailedFolderFlushLeavesTheWriteUnconfirmed) {
    struct Case {
        int error;
        bool counts_as_done;
    };
    const Case cases[] = {{EIO, false},   {ENOSPC, false}, {EDQUOT, false},    {EBADF, false},
                          {EINVAL, true}, {EROFS, true},   {EOPNOTSUPP, true}, {ENOSYS, true}};
    enum class Write { new_target, replace, fallback_replace, new_file };
    for (const Case& test : cases) {
        for (Write write :
             {Write::new_target, Write::replace, Write::fallback_replace, Write::new_file}) {
            TemporaryFolder folder;
            FaultyFileOperations files;
            const auto target = folder.path() / "quillmet.json";
            if (write != Write::new_target && write != Write::new_file) {
                write_text(target, "old");
            }
            if (write == Write::fallback_replace) {
                files.fail_at(Step::rename, EBUSY);
            }
            files.fail_at(Step::sync_directory, test.error, 1, true);
            const std::string name =
                std::to_string(test.error) + " / " + std::to_string(static_cast<int>(write));
            if (write == Write::new_file) {
                EXPECT_EQ(write_new_file(files, target, "new").has_value(), test.counts_as_done)
                    << name;
            } else {
                Result<WriteOutcome> written = atomic_write(files, target, "new");
                ASSERT_TRUE(written) << name << ": " << written.error().message;
                EXPECT_EQ(written->unconfirmed,
                          test.counts_as_done ? "" : system_error_text(test.error))
                    << name;
            }
            EXPECT_EQ(read_text(target), "new") << name;
            EXPECT_EQ(folder_entries(folder.path()), only_target) << name;
        }
    }
}

TEST(TemporaryNames, AreReadBackAsWhatTheyAreAndNothingElseIs) {
    for (TemporaryKind kind :
         {TemporaryKind::filling, TemporaryKind::link, TemporaryKind::side, TemporaryKind::probe}) {
        const std::string name = temporary_name(kind, "quillmet.timer.json");
        std::optional<TemporaryName> read = read_temporary_name(name);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->kind, kind) << name;
        EXPECT_EQ(read->target, kind == TemporaryKind::side ? "quillmet.timer.json" : "") << name;
        EXPECT_NE(temporary_name(kind), name);
    }
    // A side file as older versions named it names no target.
    std::optional<TemporaryName> old = read_temporary_name(".quillmet-12-345.previous");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->kind, TemporaryKind::side);
    EXPECT_EQ(old->target, "");
    for (const char* other : {"quillmet.json", ".quillmet-notes.tmp", ".quillmet-12-34.tmp.bak",
                              ".quillmet-12.tmp", ".quillmet--34.link", ".quillmet-write-test-",
                              ".quillmet-write-test-12-34x", "x.quillmet-12-34.tmp"}) {
        EXPECT_FALSE(read_temporary_name(other)) << other;
    }
}

// A target that is a symbolic link (a data file kept in a synced folder)
// stays a link; the file it leads to is replaced where it is, atomically,
// with its temporary file beside it.
TEST(AtomicWrite, ASymbolicLinkStaysALinkAndItsFileIsReplaced) {
    TemporaryFolder folder;
    TemporaryFolder synced;
    const auto real = synced.path() / "mine.json";
    write_text(real, "old");
    std::filesystem::create_directory(synced.path() / "deeper");
    // A relative link to a link: both are followed.
    std::filesystem::create_symlink("../mine.json", synced.path() / "deeper" / "hop.json");
    const auto link = folder.path() / "quillmet.json";
    std::filesystem::create_symlink(synced.path() / "deeper" / "hop.json", link);
    FaultyFileOperations files;
    files.fail_at(Step::rename, EBUSY);  // the second attempt runs in the target's folder too
    ASSERT_TRUE(atomic_write(files, link, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_text(real), "new");
    EXPECT_EQ(folder_entries(folder.path()), only_target);
    EXPECT_EQ(folder_entries(synced.path()), (std::vector<std::string>{"deeper", "mine.json"}));

    // A link into a folder that is not there (the synced folder not mounted)
    // fails, and makes neither the folder nor a file in the link's place.
    const auto dangling = folder.path() / "dangling.json";
    std::filesystem::create_symlink(synced.path() / "gone" / "mine.json", dangling);
    Result<WriteOutcome> written = atomic_write(files, dangling, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "No such file or directory (os error 2)");
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(synced.path() / "gone"));

    // A loop of links is refused as the system refuses it.
    std::filesystem::create_symlink(folder.path() / "b.json", folder.path() / "a.json");
    std::filesystem::create_symlink(folder.path() / "a.json", folder.path() / "b.json");
    written = atomic_write(files, folder.path() / "a.json", "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "Too many levels of symbolic links (os error 40)");
}

TEST(AtomicWrite, RefusesATargetWithoutAFolder) {
    Result<WriteOutcome> written = atomic_write(system_file_operations(), "quillmet.json", "x");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "La ruta no tiene carpeta padre");
}

TEST(CreateUniqueFile, NeverWritesThroughAPlantedLinkAndTriesANewName) {
    TemporaryFolder folder;
    const auto outside = folder.path() / "outside";
    write_text(outside, "untouched");
    const auto planted = folder.path() / "link";
    std::filesystem::create_symlink(outside, planted);
    EXPECT_EQ(system_file_operations().create_exclusive(planted, 0600).error(), EEXIST);
    EXPECT_EQ(read_text(outside), "untouched");

    FaultyFileOperations files;
    files.fail_at(Step::create_exclusive, EEXIST);
    SystemResult<CreatedFile> created =
        create_unique_file(files, folder.path(), TemporaryKind::filling, 0600);
    ASSERT_TRUE(created);
    EXPECT_EQ(files.count(Step::create_exclusive), 2);
    EXPECT_NE(files.calls()[0].detail, created->path.string());
    ::close(created->descriptor);
}

// A process killed at a step of the write (power cut, crash) leaves the target
// whole: the old content before the rename, the new one after it.
TEST(AtomicWrite, AProcessKilledMidWayLeavesACompleteFile) {
    const std::string old_content(200000, 'o');
    const std::string new_content(300000, 'n');
    struct Case {
        Step killed_at;
        const std::string* expected;
    };
    const std::vector<Case> cases = {{Step::rename, &old_content},
                                     {Step::sync_directory, &new_content}};
    for (const Case& test : cases) {
        TemporaryFolder folder;
        const auto target = folder.path() / "quillmet.json";
        write_text(target, old_content);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FaultyFileOperations files;
            files.before = [&](Step step, const std::string&) {
                if (step == test.killed_at) {
                    ::raise(SIGKILL);
                }
            };
            (void)atomic_write(files, target, new_content);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(read_text(target), *test.expected);
        // What the killed write left is a complete temporary file, never a
        // part of one in place of the target.
        for (const std::string& name : folder_entries(folder.path())) {
            if (name.ends_with(".tmp")) {
                EXPECT_EQ(read_text(folder.path() / name), new_content);
            }
        }
    }
}

}  // namespace
}  // namespace quillmet::files
