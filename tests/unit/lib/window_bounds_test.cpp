/*
 * Tests the saved window bounds code. First, deserialize_saved_bounds is run on each accepted and
 * refused JSON form. Then a WindowBoundsStore on a file in a temporary folder is driven through
 * load_window_bounds, write_window_bounds and save_window_bounds. The file maps each window label
 * to its record, and an older flat record is read as main's. Writes keep the other members, sort
 * and indent the output, and give the file and any new folders owner-only modes.
 * save_window_bounds reads geometry from a FakeHost, and the tests check what reaches the file.
 */
#include "lib/window_bounds.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_host.hpp"
#include "temp_folder.hpp"

namespace quillmet {
namespace {

using nlohmann::json;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

struct RecordCase {
    const char* text;
    std::optional<SavedWindowBounds> expected;
};

// Test names show the input, not the bytes of the case.
void PrintTo(const RecordCase& test_case, std::ostream* out) { *out << test_case.text; }

class SavedBoundsReader : public ::testing::TestWithParam<RecordCase> {};

// Each case below runs once; when a record is expected, the parse must succeed and match it
// exactly.
TEST_P(SavedBoundsReader, AcceptsOnlyWholeNumbersOfTheirRange) {
    auto result = deserialize_saved_bounds(json::parse(GetParam().text));
    if (GetParam().expected) {
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(*result, *GetParam().expected);
    } else {
        EXPECT_FALSE(result) << GetParam().text;
    }
}

// Accepted: the object form with extras ignored, arrays of four or five elements, x and y across
// the 32-bit signed range, and width and height up to the 32-bit unsigned maximum. Refused: other
// array lengths, numbers written as floats, negatives or values one past those ranges, a null
// maximized, missing or string members, and JSON that is no record.
INSTANTIATE_TEST_SUITE_P(
    Forms, SavedBoundsReader,
    ::testing::Values(
        RecordCase{R"({"x":-40,"y":10,"width":1200,"height":800})",
                   SavedWindowBounds{-40, 10, 1200, 800, false}},
        RecordCase{R"({"x":1,"y":2,"width":3,"height":4,"maximized":true,"extra":"ok"})",
                   SavedWindowBounds{1, 2, 3, 4, true}},
        RecordCase{"[100, 50, 900, 700]", SavedWindowBounds{100, 50, 900, 700, false}},
        RecordCase{"[100, 50, 900, 700, true]", SavedWindowBounds{100, 50, 900, 700, true}},
        RecordCase{R"({"x":-2147483648,"y":2147483647,"width":4294967295,"height":1})",
                   SavedWindowBounds{INT32_MIN, INT32_MAX, UINT32_MAX, 1, false}},
        RecordCase{"[100, 50, 900, 700, true, 1]", std::nullopt},
        RecordCase{"[100, 50, 900]", std::nullopt},
        RecordCase{R"({"x":15.0,"y":0,"width":1,"height":1})", std::nullopt},
        RecordCase{R"({"x":0,"y":0,"width":1e3,"height":1})", std::nullopt},
        RecordCase{R"({"x":0,"y":0,"width":1,"height":-1})", std::nullopt},
        RecordCase{R"({"x":2147483648,"y":0,"width":1,"height":1})", std::nullopt},
        RecordCase{R"({"x":0,"y":0,"width":4294967296,"height":1})", std::nullopt},
        RecordCase{R"({"x":0,"y":0,"width":1,"height":1,"maximized":null})", std::nullopt},
        RecordCase{R"({"x":0,"y":0,"width":1})", std::nullopt},
        RecordCase{R"({"x":"0","y":0,"width":1,"height":1})", std::nullopt},
        RecordCase{"null", std::nullopt}, RecordCase{"7", std::nullopt}));

class BoundsFile : public ::testing::Test {
  protected:
    TempFolder folder;
    WindowBoundsStore store{folder / "window-bounds.json"};
};

TEST_F(BoundsFile, MissingUnreadableOrInvalidMeansNoRecord) {
    // With no file at all there is no record.
    EXPECT_FALSE(load_window_bounds(store, "main"));
    for (const char* text : {"not json", "[1,2,3,4]", "\xff\xfe{}",
                             R"({"main":{"x":0,"y":0,"width":0,"height":5}})"}) {
        // The last text shows that a zero width is refused at load, although the record is
        // otherwise well formed.
        write_text(store.path, text);
        EXPECT_FALSE(load_window_bounds(store, "main")) << text;
    }
}

TEST_F(BoundsFile, FlatLayoutIsMainsRecordUntilMainIsWritten) {
    write_text(store.path, R"({"x":-40,"y":10,"width":1200,"height":800})");
    EXPECT_EQ(load_window_bounds(store, "main"), (SavedWindowBounds{-40, 10, 1200, 800, false}));
    // A flat record belongs to main only.
    EXPECT_FALSE(load_window_bounds(store, "mini"));

    // Writing mini alone keeps the flat members, so main still reads them.
    ASSERT_TRUE(write_window_bounds(store, "mini", {5, 6, 300, 200, false}));
    EXPECT_EQ(load_window_bounds(store, "main"), (SavedWindowBounds{-40, 10, 1200, 800, false}));
    auto after_mini = json::parse(read_text(store.path));
    EXPECT_TRUE(after_mini.contains("width"));

    // Writing main replaces the flat members with a main member, and mini's record is kept.
    ASSERT_TRUE(write_window_bounds(store, "main", {1, 2, 1000, 700, false}));
    auto after_main = json::parse(read_text(store.path));
    std::vector<std::string> keys;
    for (auto& [key, value] : after_main.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"main", "mini"}));
    EXPECT_EQ(load_window_bounds(store, "mini"), (SavedWindowBounds{5, 6, 300, 200, false}));
}

TEST_F(BoundsFile, WrittenPrettySortedWithoutFinalNewlineAndKeepsOtherMembers) {
    write_text(store.path, R"({"zeta":{"kept":true},"mini":[1,2,3,4]})");
    // mini's array form and the unknown zeta member must survive untouched.
    ASSERT_TRUE(write_window_bounds(store, "main", {-3, 4, 900, 600, true}));
    EXPECT_EQ(read_text(store.path),
              "{\n"
              "  \"main\": {\n"
              "    \"height\": 600,\n"
              "    \"maximized\": true,\n"
              "    \"width\": 900,\n"
              "    \"x\": -3,\n"
              "    \"y\": 4\n"
              "  },\n"
              "  \"mini\": [\n"
              "    1,\n"
              "    2,\n"
              "    3,\n"
              "    4\n"
              "  ],\n"
              "  \"zeta\": {\n"
              "    \"kept\": true\n"
              "  }\n"
              "}");
    // The write must leave no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "window-bounds.json.tmp"));
    // A single record is serialized compactly, in x, y, width, height, maximized order rather than
    // sorted.
    EXPECT_EQ(serialize_saved_bounds({-3, 4, 900, 600, true}),
              R"({"x":-3,"y":4,"width":900,"height":600,"maximized":true})");
}

TEST_F(BoundsFile, InvalidFileIsReplacedByTheNewRecordAlone) {
    write_text(store.path, "{broken");
    ASSERT_TRUE(write_window_bounds(store, "mini", {1, 1, 260, 150, false}));
    // An unparseable file is not merged: only the new mini member remains.
    EXPECT_EQ(json::parse(read_text(store.path)).size(), 1u);
}

TEST_F(BoundsFile, NestingBeyondTheLimitIsNotJsonAndAByteOrderMarkIsSkipped) {
    const std::string record = R"("main":{"x":1,"y":2,"width":30,"height":40})";
    auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // The whole file is one level; its member may hold 127 more.
    write_text(store.path, "{" + record + ",\"deep\":" + nested(127) + "}");
    // 127 nested arrays plus the outer object make 128 levels, which is accepted; 128 arrays make
    // 129, which is refused.
    EXPECT_EQ(load_window_bounds(store, "main"), (SavedWindowBounds{1, 2, 30, 40, false}));
    write_text(store.path, "{" + record + ",\"deep\":" + nested(128) + "}");
    EXPECT_FALSE(load_window_bounds(store, "main"));
    // Even 200000 levels must read simply as no record.
    write_text(store.path, "{" + record + ",\"deep\":" + nested(200000) + "}");
    EXPECT_FALSE(load_window_bounds(store, "main"));
    // A file refused for depth counts as invalid, so a write replaces it with the new record
    // alone.
    ASSERT_TRUE(write_window_bounds(store, "mini", {1, 1, 260, 150, false}));
    EXPECT_EQ(json::parse(read_text(store.path)).size(), 1u);

    write_text(store.path, "\xEF\xBB\xBF{" + record + "}");
    EXPECT_EQ(load_window_bounds(store, "main"), (SavedWindowBounds{1, 2, 30, 40, false}));
}

// Private to the user like the document beside it, from the moment each
// exists, whatever the umask lets through.
TEST_F(BoundsFile, FirstSaveCreatesTheFolderAndTheFileIsTheUsersAlone) {
    // A umask of 022 would let group and others read. The expected 0700 folders and 0600 file show
    // that modes are set regardless of the umask.
    const mode_t saved_umask = ::umask(022);
    WindowBoundsStore nested{folder / "a" / "b" / "window-bounds.json"};
    ASSERT_TRUE(write_window_bounds(nested, "main", {0, 0, 10, 10, false}));
    EXPECT_TRUE(load_window_bounds(nested, "main"));
    // A second write into the existing file must not widen its mode.
    ASSERT_TRUE(write_window_bounds(nested, "mini", {0, 0, 260, 150, false}));
    ::umask(saved_umask);
    const auto mode_of = [](const std::filesystem::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode_of(folder / "a"), 0700u);
    EXPECT_EQ(mode_of(folder / "a" / "b"), 0700u);
    EXPECT_EQ(mode_of(nested.path), 0600u);
}

TEST_F(BoundsFile, AFileThatCannotBeReadIsNotOverwritten) {
    // A folder in place of the file cannot be read; writing must not drop
    // what it might hold by starting from an empty object.
    std::filesystem::create_directories(store.path);
    EXPECT_FALSE(write_window_bounds(store, "main", {0, 0, 10, 10, false}));
    EXPECT_TRUE(std::filesystem::is_directory(store.path));
}

TEST_F(BoundsFile, SaveRecordsTheWindowOrOnlyFlagsAMaximizedOne) {
    testing::FakeHost host;
    host.windows["main"].position = {30, 40};
    // A zero size is saved as 1 by 1.
    host.windows["main"].size = {0, 0};
    save_window_bounds(host, store, "main");
    EXPECT_EQ(load_window_bounds(store, "main"), (SavedWindowBounds{30, 40, 1, 1, false}));

    host.windows["main"].maximized = true;
    host.windows["main"].position = {0, 0};
    host.windows["main"].size = {1920, 1040};
    // For a maximized window only the flag is updated; the earlier position and size stay, not the
    // maximized geometry.
    save_window_bounds(host, store, "main");
    EXPECT_EQ(load_window_bounds(store, "main"), (SavedWindowBounds{30, 40, 1, 1, true}));

    host.windows["mini"].maximized = true;
    // A maximized mini with no earlier record writes nothing for it.
    save_window_bounds(host, store, "mini");
    EXPECT_FALSE(load_window_bounds(store, "mini"));
}

TEST_F(BoundsFile, FailingQueriesWriteNothing) {
    testing::FakeHost host;
    // A failing size query stops the save before the file is created.
    host.failures["outer_size main"] = "sin tamaño";
    save_window_bounds(host, store, "main");
    EXPECT_FALSE(std::filesystem::exists(store.path));
}

}  // namespace
}  // namespace quillmet
