// What the storage does when the data file is not the one it wrote last:
// another program rewrote it (keeping its times, or while it was read), or
// the storage itself lost track of it. Each case is one the file's identity
// or the timer file's digest exists for.
#include <fcntl.h>
#include <sys/stat.h>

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

using testing::heartbeat;
const std::string& document_bytes = testing::running_timer_document;

json load_after_restart(const std::filesystem::path& folder) {
    StorageState state(folder, DataFolderKind::primary);
    StorageResponse loaded = get_storage_data(state);
    EXPECT_TRUE(loaded.success) << loaded.error;
    return loaded.success ? *loaded.data : json();
}

timespec change_time(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ctim;
}

// Rewrites the file in place with bytes of the same size and puts its access
// and modification times back, as cp --preserve=timestamps over it or
// rsync --inplace -t do: inode, size and modification time are as before.
// Only the change time moves, once the clock has ticked past the file's.
void rewrite_keeping_times(const std::filesystem::path& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(static_cast<std::size_t>(before.st_size), bytes.size());
    const timespec times[2] = {before.st_atim, before.st_mtim};
    int descriptor = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::pwrite(descriptor, bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
    ::close(descriptor);
    timespec changed{};
    do {
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        changed = change_time(path);
    } while (changed.tv_sec == before.st_ctim.tv_sec && changed.tv_nsec == before.st_ctim.tv_nsec);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

std::vector<std::string> kept_aside(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::string& name : folder_entries(folder)) {
        if (name.starts_with("quillmet.corrupt-")) {
            names.push_back(name);
        }
    }
    return names;
}

struct Started {
    TemporaryFolder folder;
    std::filesystem::path data() const { return folder.path() / "quillmet.json"; }
    std::filesystem::path backup() const { return folder.path() / "quillmet.bak.json"; }
};

// A rewrite that keeps inode, size and times is still noticed: garbage never
// becomes the backup, and a valid edit is never named by a heartbeat.
TEST(ChangedDataFile, ARewriteThatPutsItsTimesBackIsNotTakenForTheProgramsOwn) {
    {
        Started started;
        write_text(started.data(), document_bytes);
        StorageState state(started.folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);
        const std::string valid_backup = read_text(started.backup());
        const std::string garbage(std::filesystem::file_size(started.data()), '#');
        rewrite_keeping_times(started.data(), garbage);

        ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t2"}}}}}).success);
        EXPECT_EQ(read_text(started.backup()), valid_backup);
        const std::vector<std::string> aside = kept_aside(started.folder.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read_text(started.folder.path() / aside[0]), garbage);
        EXPECT_EQ(load_after_restart(started.folder.path())["tasks"][0]["id"], "t2");
    }
    {
        Started started;
        write_text(started.data(), document_bytes);
        StorageState state(started.folder.path(), DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);
        std::string edited = read_text(started.data());
        edited.replace(edited.find("\"t1\""), 4, "\"t9\"");
        rewrite_keeping_times(started.data(), edited);

        // The heartbeat cannot name these bytes as its data file: the next
        // start must still find the running timer.
        ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
        EXPECT_EQ(load_after_restart(started.folder.path())["activeTimer"]["lastHeartbeat"], 200u);
    }
}

// Something that touches the data file without changing a byte (a sync tool
// writing the same content, `touch`) costs the heartbeat one read, after
// which it writes the timer file alone again.
TEST(ChangedDataFile, TheSameBytesTouchedAreReadOnceAndStillTheProgramsOwn) {
    Started started;
    write_text(started.data(), document_bytes);
    FaultyFileOperations files;
    StorageState state(started.folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);
    rewrite_keeping_times(started.data(), document_bytes);

    const int reads = files.count(Step::read_file);
    const int renames = files.count(Step::rename);
    for (std::uint64_t at : {200u, 300u, 400u}) {
        ASSERT_TRUE(save_storage_data(state, heartbeat(at)).success);
    }
    EXPECT_EQ(files.count(Step::read_file), reads + 1);
    EXPECT_EQ(files.count(Step::rename), renames + 3);  // the timer file's, each time
    EXPECT_EQ(read_text(started.data()), document_bytes);
    EXPECT_EQ(load_after_restart(started.folder.path())["activeTimer"]["lastHeartbeat"], 400u);
}

// Another program replaces the data file while the storage reads it: the
// bytes read are the old ones, the file now holds others. What was read is
// shown, but nothing about the file may count as known.
class ReplacedWhileRead : public FaultyFileOperations {
  public:
    std::string replacement;
    SystemResult<std::string> read_file(const std::filesystem::path& path,
                                        std::size_t max_size) override {
        SystemResult<std::string> bytes = FaultyFileOperations::read_file(path, max_size);
        if (!replacement.empty() && path.filename() == "quillmet.json") {
            const auto other = path.parent_path() / "other.json";
            write_text(other, replacement);
            std::filesystem::rename(other, path);
            replacement.clear();
        }
        return bytes;
    }
};

TEST(ChangedDataFile, AFileReplacedWhileItIsReadIsReadAgainBeforeItBecomesTheBackup) {
    Started started;
    write_text(started.data(), document_bytes);
    ReplacedWhileRead files;
    files.replacement = std::string(document_bytes.size(), '#');
    StorageState state(started.folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);

    ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);
    EXPECT_FALSE(std::filesystem::exists(started.backup()));
    const std::vector<std::string> aside = kept_aside(started.folder.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_text(started.folder.path() / aside[0]), std::string(document_bytes.size(), '#'));
}

// The same just after the read, before the read bytes become the backup by
// a second name: the name must not be kept for other bytes than were read.
class ReplacedBeforeTheLink : public FaultyFileOperations {
  public:
    std::string replacement;
    SystemResult<void> link(const std::filesystem::path& existing,
                            const std::filesystem::path& name) override {
        if (!replacement.empty() && existing.filename() == "quillmet.json") {
            const auto other = existing.parent_path() / "other.json";
            write_text(other, replacement);
            std::filesystem::rename(other, existing);
            replacement.clear();
        }
        return FaultyFileOperations::link(existing, name);
    }
};

TEST(ChangedDataFile, AFileReplacedAfterItWasReadIsNotKeptAsTheBackup) {
    Started started;
    write_text(started.data(), document_bytes);
    ReplacedBeforeTheLink files;
    StorageState state(started.folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);
    // Another program's valid edit, so the whole save reads the file again.
    write_text(started.data(), R"({"edited": true})");
    files.replacement = "garbage";
    ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);
    EXPECT_EQ(read_text(started.backup()), R"({"edited": true})");
}

// Counts the writes of the data file: renames onto its name.
int data_file_writes(const FaultyFileOperations& files) {
    int writes = 0;
    for (const auto& call : files.calls()) {
        writes += call.step == Step::rename && call.detail.ends_with("-> quillmet.json");
    }
    return writes;
}

int data_file_reads(const FaultyFileOperations& files) {
    int reads = 0;
    for (const auto& call : files.calls()) {
        reads += call.step == Step::read_file && call.detail.ends_with("/quillmet.json");
    }
    return reads;
}

// The storage knows the data file from every way it can come to hold it: a
// heartbeat after those never rewrites the whole document, and a whole save
// never reads it again before it becomes the backup.
TEST(ChangedDataFile, TheFileIsKnownAfterEveryWayItCameToBe) {
    enum class Start { read, restored_from_backup, defaults };
    for (Start start : {Start::read, Start::restored_from_backup, Start::defaults}) {
        Started started;
        if (start == Start::read) {
            write_text(started.data(), document_bytes);
        } else if (start == Start::restored_from_backup) {
            write_text(started.backup(), document_bytes);
        }
        FaultyFileOperations files;
        StorageState state(started.folder.path(), DataFolderKind::primary, files);
        ASSERT_TRUE(get_storage_data(state).success);
        const int writes = data_file_writes(files);
        const int reads = data_file_reads(files);
        for (std::uint64_t at : {200u, 300u}) {
            ASSERT_TRUE(save_storage_data(state, heartbeat(at)).success);
        }
        ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);
        const int start_number = static_cast<int>(start);
        EXPECT_EQ(data_file_writes(files), writes + 1) << start_number;
        EXPECT_EQ(data_file_reads(files), reads) << start_number;
    }

    // The first save of a run that never loaded starts from the file it
    // reads, and knows it: it reads the file once, not again as the backup.
    Started started;
    write_text(started.data(), document_bytes);
    FaultyFileOperations files;
    StorageState state(started.folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(save_storage_data(state, {{"tasks", {{{"id", "t1"}}}}}).success);
    EXPECT_EQ(data_file_reads(files), 1);
    ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    EXPECT_EQ(data_file_writes(files), 1);
}

// A whole save whose bytes are those of the data file the timer file names
// (the timer put back as the data file holds it): the timer file must be
// gone before the data file is written, since a start after a kill between
// the write and the removal would fold the older heartbeat in again.
class StopsAfterTheDataFile : public FileOperations {
  public:
    SystemResult<void> rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) override {
        SystemResult<void> renamed = FileOperations::rename(from, to);
        data_file_written = data_file_written || (renamed && to.filename() == "quillmet.json");
        return renamed;
    }
    SystemResult<void> remove_file(const std::filesystem::path& path) override {
        if (data_file_written) {
            return std::unexpected(EIO);  // as if the program ended here
        }
        return FileOperations::remove_file(path);
    }
    bool data_file_written = false;
};

TEST(ChangedDataFile, NewBytesEqualToTheNamedFileLeaveNoOlderTimerToFoldIn) {
    TemporaryFolder folder;
    write_text(folder.path() / "quillmet.json", document_bytes);
    StopsAfterTheDataFile files;
    StorageState state(folder.path(), DataFolderKind::primary, files);
    ASSERT_TRUE(get_storage_data(state).success);
    ASSERT_TRUE(save_storage_data(state, {{"tasks", json::array()}}).success);
    ASSERT_TRUE(save_storage_data(state, heartbeat(200)).success);
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "quillmet.timer.json"));
    files.data_file_written = false;
    ASSERT_TRUE(save_storage_data(state, {{"tasks", json::array()},
                                          {"activeTimer", heartbeat(100)["activeTimer"]}})
                    .success);
    ASSERT_TRUE(files.data_file_written);
    EXPECT_EQ(load_after_restart(folder.path())["activeTimer"]["lastHeartbeat"], 100u);
}

}  // namespace
}  // namespace quillmet::storage
