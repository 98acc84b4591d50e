#include "storage/data_folder.hpp"

#include <errno.h>

#include <gtest/gtest.h>

#include "storage/storage_state.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using testing::FaultyFileOperations;
using testing::folder_entries;
using testing::Step;
using testing::TemporaryFolder;
using testing::write_text;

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
    files.fail_at(Step::write_all, ENOSPC);
    Result<void> checked = check_folder_writable(files, base.path());
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, "No space left on device (os error 28)");
    EXPECT_TRUE(folder_entries(base.path()).empty());
    ASSERT_FALSE(files.calls().empty());
    bool probe_named = false;
    for (const auto& call : files.calls()) {
        if (call.step == Step::create_exclusive) {
            std::string name = std::filesystem::path(call.detail).filename().string();
            probe_named =
                name.starts_with(".quillmet-write-test-" + std::to_string(::getpid()) + "-");
        }
    }
    EXPECT_TRUE(probe_named);
}

TEST(InitStorage, ChoosesTheFirstWritableFolder) {
    TemporaryFolder base;
    const auto program = base.path() / "program";
    std::filesystem::create_directories(program);
    const auto fallback = base.path() / "home" / ".local" / "share" / "app" / "data";

    // A writable program folder gets its data folder at once; the fallback
    // is not touched.
    Result<StorageState> primary = init_storage(program / "data", fallback);
    ASSERT_TRUE(primary);
    EXPECT_EQ(storage_data_dir(*primary).value(), program / "data");
    EXPECT_TRUE(std::filesystem::is_directory(program / "data"));
    EXPECT_FALSE(std::filesystem::exists(base.path() / "home"));

    // A file named `data` where the folder should be forces the fallback,
    // which is created; running as root does not matter here.
    const auto blocked = base.path() / "blocked";
    std::filesystem::create_directories(blocked);
    write_text(blocked / "data", "not a folder");
    Result<StorageState> fallen_back = init_storage(blocked / "data", fallback);
    ASSERT_TRUE(fallen_back);
    EXPECT_EQ(storage_data_dir(*fallen_back).value(), fallback);
    EXPECT_TRUE(std::filesystem::is_directory(fallback));
    EXPECT_TRUE(folder_entries(fallback).empty());

    // Both blocked: the fallback's error.
    write_text(base.path() / "file", "");
    Result<StorageState> neither = init_storage(blocked / "data", base.path() / "file" / "data");
    ASSERT_FALSE(neither);
    EXPECT_EQ(neither.error().message, "Not a directory (os error 20)");
}

TEST(DataFolders, FollowTheBaseDirectoryRules) {
    struct Case {
        std::optional<std::string_view> xdg_data_home;
        std::optional<std::string_view> home;
        std::string expected;  // empty: no folder
    };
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
            EXPECT_EQ(folder.error().message, "No se encontró la carpeta personal del usuario");
        } else {
            ASSERT_TRUE(folder) << test.expected;
            EXPECT_EQ(folder->string(), test.expected);
        }
    }
    EXPECT_EQ(primary_data_folder("/opt/quillmet"), std::filesystem::path("/opt/quillmet/data"));
    Result<std::filesystem::path> own = executable_folder();
    ASSERT_TRUE(own);
    // The folder the test binary was started from, as its invocation names it.
    EXPECT_EQ(*own, std::filesystem::canonical(program_invocation_name).parent_path());
}

}  // namespace
}  // namespace quillmet::storage
