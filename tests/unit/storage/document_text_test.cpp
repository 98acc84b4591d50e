/*
 * Checks that DocumentText, which keeps text for a document between calls, always yields the same
 * pretty and compact text as dumping the whole document afresh. The first test drives it by hand:
 * after a nested value under a member changes, the caller calls forget with that member's key, and
 * after the document is replaced, reset. Members added or removed are checked without either call.
 * The second test runs real saves through StorageState, with a failing write injected between
 * them, and requires the data file and the answer's compact text to match the held document after
 * each one.
 */
#include "storage/document_text.hpp"

#include <gtest/gtest.h>

#include "storage/data_file.hpp"
#include "storage/storage_commands.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;

// No indentation, non-ASCII text kept as UTF-8, and invalid bytes replaced rather than throwing.
// Member c holds the byte 0xFF, which is not valid UTF-8 on its own.
std::string compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(DocumentText, MatchesAWholeDumpAfterEveryChange) {
    DocumentText text;
    json document = {
        {"b", {{"nested", {1u, 2u, {{"x", "line\nbreak"}}}}}}, {"a", json::array()}, {"c", "\xFF"}};
    auto check = [&](const char* step) {
        EXPECT_EQ(text.pretty(document), data_file_text(document)) << step;
        EXPECT_EQ(text.compact(document), compact(document)) << step;
    };
    check("first");
    check("again from the kept text");
    document["b"]["nested"][2]["x"] = "changed";
    // Only a value nested under b changed, so the set of keys is the same and the kept text for b
    // has to be dropped explicitly.
    text.forget("b");
    check("changed member");
    document.erase("a");
    check("removed member");
    document["0"] = {{"new", true}};
    check("added member");
    document = json::object();
    check("empty");
    document = {{"only", 1u}};
    // The whole document was replaced, so all kept text is discarded rather than forgetting
    // members one by one.
    text.reset();
    check("new document");
}

// The kept text must never drift from the cached document: after every save
// the file holds exactly the document's dump and the answer its compact text.
TEST(DocumentText, FileAndAnswerFollowEverySave) {
    testing::TemporaryFolder folder;
    testing::FaultyFileOperations files;
    // Routes file operations through a wrapper so fail_at can make a chosen write fail.
    StorageState state(folder.path(), DataFolderKind::primary, files);
    const std::vector<json> saves = {
        {{"sessions", {{{"id", "s1"}}}}},
        {{"activeTimer", {{"status", "running"}, {"lastHeartbeat", 1u}}}},
        {{"settings", {{"theme", "dark"}, {"extra", {1u, 2u}}}}},
        {{"settings", {{"theme", "dark"}}}},  // the same value again
        {{"settings", nullptr}},
        {{"unknown", "kept"}, {"schemaVersion", 9u}},
        {{"sessions", {{{"id", "s2"}}, {{"id", "s1"}}}}, {"projects", "not a list"}},
        {{"activeTimer", nullptr}},
    };
    for (std::size_t i = 0; i < saves.size(); ++i) {
        StorageResponse response = save_storage_data(state, saves[i]);
        ASSERT_TRUE(response.success) << i << ": " << response.error;
        EXPECT_EQ(testing::read_text(folder.path() / "quillmet.json"),
                  data_file_text(*response.data))
            << i;
        EXPECT_EQ(*response.data_text, compact(*response.data)) << i;
        // The full answer text carries the compact document text verbatim, starting at offset 23.
        EXPECT_EQ(storage_response_text(response).find(*response.data_text), 23u) << i;

        // A failed save in between changes neither the cache nor its text.
        files.fail_at(testing::Step::write_all, ENOSPC, files.count(testing::Step::write_all) + 1);
        EXPECT_FALSE(
            save_storage_data(state, {{"sessions", json::array()}, {"settings", {{"theme", "x"}}}})
                .success);
    }
    StorageResponse last = get_storage_data(state);
    EXPECT_EQ(*last.data_text, compact(*last.data));
    EXPECT_EQ(testing::read_text(folder.path() / "quillmet.json"), data_file_text(*last.data));
    // s2 comes from the save that sent two sessions. The failed saves that sent an empty list
    // changed nothing.
    EXPECT_EQ((*last.data)["sessions"][0]["id"], "s2");
    EXPECT_EQ((*last.data)["unknown"], "kept");
}

}  // namespace
}  // namespace quillmet::storage
