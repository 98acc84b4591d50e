// The user's document is nobody else's to read: every folder the storage
// makes on the way to it is 0700 and every file it writes there 0600, from
// the moment each exists, under the umask users usually have.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "storage/data_folder.hpp"
#include "storage/storage_commands.hpp"
#include "storage/storage_state.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using testing::TemporaryFolder;

// The usual umask (group and others may read) for the length of a test.
class UsualUmask {
  public:
    UsualUmask() : m_saved(::umask(022)) {}
    ~UsualUmask() { ::umask(m_saved); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

  private:
    mode_t m_saved;
};

// Each entry under `root`, with its permission bits, as "<relative path> <octal>".
std::vector<std::string> modes_under(const std::filesystem::path& root) {
    std::vector<std::string> modes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        char octal[8];
        std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        modes.push_back(std::filesystem::relative(entry.path(), root).string() + " " + octal);
    }
    std::ranges::sort(modes);
    return modes;
}

TEST(PrivateFiles, TheDataFolderItsParentsAndEveryFileInItAreTheUsersAlone) {
    UsualUmask umask;
    TemporaryFolder base;
    const std::filesystem::path share = base.path() / "share";
    DataFolderPlan plan;
    plan.user_folder = share / "app.quillmet.Quillmet" / "data";

    Result<StorageState> state = init_storage(plan);
    ASSERT_TRUE(state) << state.error().message;
    ASSERT_TRUE(get_storage_data(*state).success);
    // Two whole saves leave the data file and its backup; a save of the
    // running timer alone leaves the timer's own file.
    ASSERT_TRUE(save_storage_data(*state, {{"sessions", nlohmann::json::array()}}).success);
    ASSERT_TRUE(save_storage_data(*state, {{"tasks", nlohmann::json::array()}}).success);
    ASSERT_TRUE(save_storage_data(*state, {{"activeTimer", {{"lastHeartbeat", 7u}}}}).success);

    EXPECT_EQ(modes_under(share), (std::vector<std::string>{
                                      "app.quillmet.Quillmet 0700",
                                      "app.quillmet.Quillmet/data 0700",
                                      "app.quillmet.Quillmet/data/quillmet.bak.json 0600",
                                      "app.quillmet.Quillmet/data/quillmet.json 0600",
                                      "app.quillmet.Quillmet/data/quillmet.timer.json 0600",
                                  }));
}

TEST(PrivateFiles, AFolderThatExistsKeepsItsModeAndAFileOnTheWayIsNoFolder) {
    UsualUmask umask;
    TemporaryFolder base;
    const std::filesystem::path shared = base.path() / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_TRUE(files::create_private_folders(shared / "a" / "b"));
    EXPECT_EQ(modes_under(base.path()),
              (std::vector<std::string>{"shared 0755", "shared/a 0700", "shared/a/b 0700"}));

    testing::write_text(base.path() / "file", "x");
    auto blocked = files::create_private_folders(base.path() / "file" / "data");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(), ENOTDIR);
    EXPECT_EQ(files::create_private_folders(base.path() / "file").error(), ENOTDIR);
}

}  // namespace
}  // namespace quillmet::storage
