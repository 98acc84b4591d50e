// Where the program keeps its data when the folder beside it is full or
// read-only at start, and where the installed program keeps it: real file
// systems (a tiny tmpfs in a mount namespace of this test's own thread, so
// nothing of it is seen outside), the real program hooks and page calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "functional/lib/gtk/commands_support.hpp"

namespace quillmet::program_test {
namespace {

using functional_test::read_file_text;
using nlohmann::json;

// A tmpfs of `size` bytes on `folder` for as long as it lives. Mounting
// needs root (the tests run as root in CI); elsewhere `mounted()` is false
// with the reason and the test skips. The mount namespace is this thread's
// own and its mounts do not propagate, so the machine never sees the mount.
class TinyMount {
  public:
    TinyMount(const std::filesystem::path& folder, std::string_view size) : m_folder(folder) {
        static const std::string namespace_error = own_mount_namespace();
        if (!namespace_error.empty()) {
            m_reason = namespace_error;
            return;
        }
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::string(size) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_reason = std::string("mount: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~TinyMount() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    TinyMount(const TinyMount&) = delete;
    TinyMount& operator=(const TinyMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }

    // Writes a filler file until the file system has no byte left.
    void fill() const {
        const int descriptor =
            ::open((m_folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(descriptor, 0) << std::strerror(errno);
        const std::string block(4096, 'x');
        while (::write(descriptor, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        // What is left is smaller than a block: fill it byte by byte.
        while (::write(descriptor, "x", 1) > 0) {
        }
        ::close(descriptor);
        EXPECT_EQ(error, ENOSPC);
    }
    void make_room() const { std::filesystem::remove(m_folder / "filler"); }

    void make_read_only() const {
        ASSERT_EQ(::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

  private:
    static std::string own_mount_namespace() {
        if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("unshare: ") + std::strerror(errno);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("private mounts: ") + std::strerror(errno);
        }
        return {};
    }

    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_reason;
};

// The user's data folder of this run (HOME is a scratch folder of the test
// desktop), where the program's own identifier is unique to each run.
std::filesystem::path user_data_home() { return std::getenv("XDG_DATA_HOME"); }

const json sessions = json::parse(R"([
  {"id": "s2", "projectId": "p1", "startedAt": "2026-12-16T09:00:00.000Z", "durationSec": 1500},
  {"id": "s1", "startedAt": "2026-12-15T09:00:00.000Z", "durationSec": 1500}
])");

// A stored document of the current schema, which the load reads without
// writing anything.
std::string document_text() {
    return json{
        {"schemaVersion", 2},       {"projects", json::array({{{"id", "p1"}, {"name", "Tesis"}}})},
        {"tasks", json::array()},   {"sessions", sessions},
        {"presets", json::array()}, {"settings", json::object()},
        {"activeTimer", nullptr}}
        .dump(2);
}

const json new_session = {{"id", "s3"}, {"startedAt", "2026-12-17T09:00:00.000Z"}};

json sessions_with_new() {
    json list = sessions;
    list.insert(list.begin(), new_session);
    return list;
}

TEST(DataFolderAtStart, AFullFolderBesideTheProgramKeepsShowingTheDocument) {
    ProgramFolder folder;
    TinyMount disk(folder.data(), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of our own: " << disk.reason();
    const std::string stored = document_text();
    folder.write_data("quillmet.json", stored);
    disk.fill();

    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        Reply loaded = invoke(main, "get_storage_data");
        ASSERT_TRUE(loaded.ok) << loaded.error;
        ASSERT_EQ(loaded.value.at("success"), true) << loaded.value.dump();
        EXPECT_EQ(loaded.value.at("data").at("sessions"), sessions);
        EXPECT_EQ(loaded.value.at("isFallback"), false);
        EXPECT_EQ(loaded.value.at("storagePath"), folder.data_file().string());
        EXPECT_EQ(loaded.value.at("dataFolder"),
                  (json{{"mode", "portable"}, {"reason", "noRoom"}}));

        // Every save says why it failed, and the document stays as it was.
        const json change = {{"data", {{"sessions", sessions_with_new()}}}};
        for (int attempt = 0; attempt < 2; ++attempt) {
            Reply saved = invoke(main, "save_storage_data", change);
            ASSERT_TRUE(saved.ok) << saved.error;
            EXPECT_EQ(saved.value.at("success"), false);
            EXPECT_EQ(saved.value.at("error"), "No space left on device (os error 28)");
        }
        EXPECT_EQ(read_file_text(folder.data_file()), stored);

        // With room again, the next save goes where the document is.
        disk.make_room();
        Reply saved = invoke(main, "save_storage_data", change);
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(saved.value.at("success"), true) << saved.value.dump();
        std::optional<std::string> written = read_file_text(folder.data_file());
        ASSERT_TRUE(written);
        EXPECT_EQ(json::parse(*written).at("sessions"), sessions_with_new());
    });

    // Nothing went to the user's folder, where the document would drop out
    // of view at the next start.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user_data_home())) {
        EXPECT_NE(entry.path().filename(), "quillmet.json") << entry.path();
    }
}

TEST(DataFolderAtStart, AReadOnlyFolderBesideTheProgramGivesWayToACopyOfTheDocument) {
    ProgramFolder folder;
    TinyMount disk(folder.data(), "256k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of our own: " << disk.reason();
    const std::string stored = document_text();
    folder.write_data("quillmet.json", stored);
    disk.make_read_only();

    std::filesystem::path user_file;
    run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        Reply loaded = invoke(main, "get_storage_data");
        ASSERT_TRUE(loaded.ok) << loaded.error;
        ASSERT_EQ(loaded.value.at("success"), true) << loaded.value.dump();
        EXPECT_EQ(loaded.value.at("data").at("sessions"), sessions);
        EXPECT_EQ(loaded.value.at("isFallback"), true);
        user_file = loaded.value.at("storagePath").get<std::string>();
        EXPECT_EQ(user_file.parent_path().parent_path().parent_path(), user_data_home());
        EXPECT_EQ(loaded.value.at("dataFolder"),
                  (json{{"mode", "fallback"},
                        {"reason", "readOnly"},
                        {"copiedFrom", folder.data_file().string()}}));
        EXPECT_EQ(read_file_text(user_file), stored);

        Reply saved =
            invoke(main, "save_storage_data", {{"data", {{"sessions", sessions_with_new()}}}});
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(saved.value.at("success"), true) << saved.value.dump();
    });
    std::optional<std::string> written = read_file_text(user_file);
    ASSERT_TRUE(written);
    EXPECT_EQ(json::parse(*written).at("sessions"), sessions_with_new());
    EXPECT_EQ(read_file_text(folder.data_file()), stored);

    std::filesystem::remove_all(user_file.parent_path().parent_path());
}

TEST(DataFolderAtStart, TheInstalledProgramKeepsItsDataInTheUsersFolderOnly) {
    ProgramFolder folder;
    gtk::ProgramSeams seams;
    seams.distribution = config::Distribution::installed;
    std::filesystem::path user_file;
    run_program(
        folder,
        [&](shell::gtk::DesktopShell& shell) {
            WebKitWebView* main = shell.view("main");
            Reply loaded = invoke(main, "get_storage_data");
            ASSERT_TRUE(loaded.ok) << loaded.error;
            EXPECT_EQ(loaded.value.at("success"), true);
            EXPECT_EQ(loaded.value.at("isFallback"), false);
            EXPECT_EQ(loaded.value.at("dataFolder"), (json{{"mode", "installed"}}));
            user_file = loaded.value.at("storagePath").get<std::string>();
            EXPECT_EQ(user_file.parent_path().parent_path().parent_path(), user_data_home());
        },
        seams);
    EXPECT_TRUE(read_file_text(user_file));
    // Not even the data folder is made beside the program.
    EXPECT_FALSE(std::filesystem::exists(folder.data()));
    std::filesystem::remove_all(user_file.parent_path().parent_path());
}

}  // namespace
}  // namespace quillmet::program_test
