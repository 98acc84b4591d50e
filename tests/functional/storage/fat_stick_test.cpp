// The storage on a real FAT file system through FUSE (see on-fat-stick.sh):
// no modes, no hard links, times to two seconds, inodes numbered by the
// driver. Every save must still be stored and read back at the next start.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "storage/storage_commands.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

std::filesystem::path fat_folder() {
    const char* folder = std::getenv("QUILLMET_FAT_FOLDER");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

json heartbeat(std::uint64_t at) {
    return {{"activeTimer", {{"status", "running"}, {"lastHeartbeat", at}}}};
}

class FatStick : public ::testing::Test {
  protected:
    void SetUp() override {
        if (fat_folder().empty()) {
            GTEST_SKIP() << "runs through on-fat-stick.sh, which mounts the FAT image";
        }
        folder = fat_folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    json load_after_restart() const {
        StorageState state(folder, DataFolderKind::primary);
        StorageResponse loaded = get_storage_data(state);
        EXPECT_TRUE(loaded.success) << loaded.error;
        return loaded.success ? *loaded.data : json();
    }
    std::filesystem::path folder;
};

TEST_F(FatStick, HeartbeatsAndWholeSavesAreAllStored) {
    StorageState state(folder, DataFolderKind::primary);
    ASSERT_TRUE(get_storage_data(state).success);
    // The first heartbeat makes the timer file, the later ones replace it
    // and copy its mode, which the file system refuses.
    for (std::uint64_t at = 1; at <= 4; ++at) {
        StorageResponse saved =
            save_storage_data(state, heartbeat(at), SaveAnswer::without_document);
        ASSERT_TRUE(saved.success) << "heartbeat " << at << ": " << saved.error;
    }
    EXPECT_EQ(load_after_restart()["activeTimer"]["lastHeartbeat"], 4u);

    // Whole saves replace the data file and keep the backup as a copy (no
    // hard links), with heartbeats between them.
    for (int save = 1; save <= 3; ++save) {
        const json tasks = {{{"id", "t" + std::to_string(save)}}};
        StorageResponse whole = save_storage_data(state, {{"tasks", tasks}});
        ASSERT_TRUE(whole.success) << "whole save " << save << ": " << whole.error;
        StorageResponse beat = save_storage_data(state, heartbeat(10 + save));
        ASSERT_TRUE(beat.success) << "heartbeat after save " << save << ": " << beat.error;
    }
    const json stored = load_after_restart();
    EXPECT_EQ(stored["tasks"], json::parse(R"([{"id": "t3"}])"));
    EXPECT_EQ(stored["activeTimer"]["lastHeartbeat"], 13u);
    EXPECT_EQ(json::parse(read_text(folder / "quillmet.bak.json"))["tasks"],
              json::parse(R"([{"id": "t2"}])"));

    // Nothing but the document's own files is left on the stick.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"quillmet.bak.json", "quillmet.json",
                                               "quillmet.timer.json"}));
}

// The stick's document as a new start finds it, after a whole save that was
// answered: the next start reads what was answered.
TEST_F(FatStick, TheNextStartReadsWhatWasAnswered) {
    {
        StorageState state(folder, DataFolderKind::primary);
        ASSERT_TRUE(get_storage_data(state).success);
        ASSERT_TRUE(save_storage_data(state, {{"sessions", {{{"id", "s1"}}}}}).success);
        ASSERT_TRUE(save_storage_data(state, heartbeat(7)).success);
    }
    StorageState state(folder, DataFolderKind::primary);
    ASSERT_TRUE(save_storage_data(state, {{"projects", json::array()}}).success);
    const json stored = load_after_restart();
    EXPECT_EQ(stored["sessions"], json::parse(R"([{"id": "s1"}])"));
    EXPECT_EQ(stored["activeTimer"]["lastHeartbeat"], 7u);
    EXPECT_EQ(stored["projects"], json::array());
}

}  // namespace
}  // namespace quillmet::storage
