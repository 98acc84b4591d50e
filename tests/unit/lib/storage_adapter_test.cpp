/*
 * Opens the real storage library through library_storage_opener in temporary folders. The tests
 * drive it the way the pages do: they dispatch named commands with JSON bodies and parse the JSON
 * replies. The fixture's launcher records the argument lists it receives instead of running
 * anything. The opened storage is installed in a HostState, so the dispatcher, the tray settings
 * and window events all read the same store. Further tests cover the nesting limit shared by the
 * reader and the bridge, reading the document at open, and falling back to the second folder when
 * the first is blocked.
 */
#include "lib/storage_adapter.hpp"

#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "lib/command_table.hpp"
#include "lib/window_control.hpp"
#include "shell/bridge.hpp"
#include "storage/data_file.hpp"
#include "storage/storage_commands.hpp"
#include "storage/stored_document.hpp"
#include "temp_folder.hpp"

namespace quillmet {
namespace {

using nlohmann::json;
using testing::TempFolder;

struct LibraryStorageFixture : ::testing::Test {
    TempFolder folder;
    std::vector<std::vector<std::string>> launched;
    testing::FakeHost host;
    HostState state{host};

    void SetUp() override {
        // The launcher only records its arguments and succeeds, so open_data_folder can be checked
        // without starting anything.
        auto opener = library_storage_opener([this](const std::vector<std::string>& arguments) {
            launched.push_back(arguments);
            return Result<void>{};
        });
        // The plan lists the beside-executable folder, then the user folder, both inside the
        // temporary folder; the first is expected to be used.
        auto storage = opener({folder / "bin" / "data", folder / "share" / "data"});
        ASSERT_TRUE(storage) << storage.error().message;
        state.storage = std::move(*storage);
    }

    json call(std::string_view label, std::string_view command, json body) {
        CommandContext context{state, label};
        // A reply that is absent or holds an error adds a test failure and yields null JSON, so
        // the test carries on with its next step.
        auto reply = dispatch_command(context, command, body);
        EXPECT_TRUE(reply && reply->has_value()) << (reply ? reply->error().message : "none");
        return reply && reply->has_value() ? json::parse(**reply) : json();
    }
};

TEST_F(LibraryStorageFixture, CommandsReachTheStorageLibrary) {
    EXPECT_EQ(*state.storage->data_folder(), folder / "bin" / "data");
    // A fresh folder loads a document with schema version 2 that is not a fallback.
    json loaded = call("main", "get_storage_data", json::object());
    EXPECT_EQ(loaded["success"], true);
    EXPECT_EQ(loaded["data"]["schemaVersion"], 2);
    EXPECT_EQ(loaded["isFallback"], false);

    json saved =
        call("main", "save_storage_data", json{{"data", {{"settings", {{"closeToTray", false}}}}}});
    EXPECT_EQ(saved["success"], true);
    EXPECT_EQ(saved["data"]["settings"]["closeToTray"], false);

    // The heartbeat's form: stored as any save, answered without the document.
    json beat =
        call("main", "save_storage_data",
             json{{"data", {{"activeTimer", {{"status", "running"}}}}}, {"includeData", false}});
    // With includeData false the reply drops the data member, but still carries the revisions, the
    // file path and the folder mode.
    EXPECT_EQ(beat, (json{{"success", true},
                          {"isFallback", false},
                          {"storagePath", (folder / "bin" / "data" / "quillmet.json").string()},
                          {"dataFolder", {{"mode", "portable"}}},
                          {"revisions", saved["revisions"]}}));
    EXPECT_EQ(call("main", "get_storage_data", json::object())["data"]["activeTimer"]["status"],
              "running");

    call("main", "open_data_folder", json::object());
    ASSERT_EQ(launched.size(), 1u);
    // The folder to open is expected as the launcher's last argument.
    EXPECT_EQ(launched[0].back(), (folder / "bin" / "data").string());
}

// A document of `levels` nesting levels: an object holding nested arrays.
std::string nested_document(std::size_t levels) {
    // The outer object is one level and levels - 1 arrays nest inside it, so 128 gives 127
    // brackets; levels must be at least 1.
    return R"({"projects":[],"deep":)" + std::string(levels - 1, '[') +
           std::string(levels - 1, ']') + "}";
}

TEST_F(LibraryStorageFixture, ADocumentTheReaderTakesSavesThroughTheBridge) {
    // The reader's limit falls between 128 and 129 levels.
    ASSERT_TRUE(storage::StoredDocument::read(nested_document(128)));
    ASSERT_FALSE(storage::StoredDocument::read(nested_document(129)));
    struct Case {
        std::size_t levels;
        bool saved;
    };
    for (const Case& c : {Case{128, true}, Case{129, false}}) {
        // As the page posts it: the message and its arguments around the document.
        auto message = shell::read_bridge_message(R"({"cmd":"save_storage_data","args":{"data":)" +
                                                  nested_document(c.levels) + "}}");
        // The message wraps the document two levels deeper. The bridge must still accept 129, so
        // the refusal comes from the save with its own text, not from parsing.
        ASSERT_TRUE(message) << c.levels << ": " << message.error().message;
        json answer = call("main", message->command, std::move(message->args));
        EXPECT_EQ(answer["success"], c.saved) << c.levels;
        if (!c.saved) {
            EXPECT_EQ(answer["error"], std::string(storage::save_too_deep_text));
        }
    }
}

TEST_F(LibraryStorageFixture, TraySettingsAreReadThroughTheStorageLoad) {
    // Close-to-tray is on until a saved document turns it off.
    EXPECT_TRUE(tray_setting_enabled(state, TraySetting::close_to_tray));
    call("main", "save_storage_data", json{{"data", {{"settings", {{"closeToTray", false}}}}}});
    EXPECT_FALSE(tray_setting_enabled(state, TraySetting::close_to_tray));
    EXPECT_TRUE(tray_setting_enabled(state, TraySetting::minimize_to_tray));

    // With close-to-tray off, a close request on main is expected to set the fake host's exit code
    // to 0.
    handle_window_event(state, "main", {WindowEventKind::close_requested, {}, {}});
    EXPECT_EQ(host.exit_code, 0);
}

// The document read at open runs beside the calls; whichever comes first, a
// save is kept and every answer reads the stored file, good or refused.
TEST(LibraryStorageOpener, ADocumentReadAtOpenLosesNothing) {
    struct Case {
        const char* stored;
        bool loads;
    };
    for (const Case& c :
         {Case{R"({"schemaVersion":2,"projects":[{"id":"p1","name":"Uno"}]})", true},
          Case{"{ not json", false}}) {
        TempFolder folder;
        testing::write_text(folder / "bin" / "data" / storage::data_file_name, c.stored);
        auto opener = library_storage_opener([](const auto&) { return Result<void>{}; },
                                             DocumentPreload::at_open);
        auto storage = opener({folder / "bin" / "data", folder / "share" / "data"});
        ASSERT_TRUE(storage) << storage.error().message;

        json loaded = json::parse((*storage)->load_response_json());
        EXPECT_EQ(loaded["success"], c.loads) << c.stored;
        if (!c.loads) {
            // A refused file is left byte for byte as it was.
            EXPECT_EQ(testing::read_text(folder / "bin" / "data" / storage::data_file_name),
                      c.stored);
            continue;
        }
        EXPECT_EQ(loaded["data"]["projects"][0]["name"], "Uno");
        // A save of only tasks must keep the projects read at open, whether or not that read had
        // finished.
        json saved = json::parse((*storage)->save_response_json(
            {json{{"tasks", json::array()}}, {}, {}}, SaveReply::with_document));
        EXPECT_EQ(saved["success"], true);
        json again = json::parse((*storage)->load_response_json());
        EXPECT_EQ(again["data"]["projects"][0]["name"], "Uno");
        EXPECT_TRUE(again["data"]["tasks"].is_array());
    }
}

TEST(LibraryStorageOpener, AFileInPlaceOfThePrimaryFolderFallsBack) {
    TempFolder folder;
    // A plain file sits where bin/data should be a folder.
    testing::write_text(folder / "bin" / "data", "not a folder");
    auto opener = library_storage_opener([](const auto&) { return Result<void>{}; });
    auto storage = opener({folder / "bin" / "data", folder / "share" / "data"});
    ASSERT_TRUE(storage) << storage.error().message;
    EXPECT_EQ(*(*storage)->data_folder(), folder / "share" / "data");

    // Both candidates blocked by files: the fallback's error comes back.
    std::filesystem::remove_all(folder / "share");
    // The first open created share as a folder, so it is removed before a file takes its place.
    testing::write_text(folder / "share", "a file where the folder would go");
    EXPECT_FALSE(opener({folder / "bin" / "data", folder / "share" / "data"}));
}

}  // namespace
}  // namespace quillmet
