#include "storage/stored_document.hpp"

#include <gtest/gtest.h>

#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/member_reader.hpp"
#include "storage/storage_commands.hpp"
#include "storage_test_support.hpp"
#include "unit/storage/reference_document.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using testing::data_file_text;
using testing::merge_storage_data;
using testing::normalize_in_place;
using testing::normalize_storage_data;
using testing::parse_data_text;

std::string compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// What a load makes of a file's bytes, told apart only by what the page and
// the disk see: the refusal's text, or the schema version found, the answer's
// document text and the file text a migration would write.
struct Outcome {
    std::string error;
    std::optional<std::uint64_t> version;
    std::string answer;
    std::string file;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << "error=" << outcome.error << " answer=" << outcome.answer.substr(0, 400);
}

// The way the storage read files before: a whole value built and dumped.
Outcome through_a_built_value(std::string_view bytes) {
    Result<json> read = parse_data_text(bytes);
    if (!read) {
        return {read.error().message, {}, {}, {}};
    }
    std::optional<std::uint64_t> version = whole_schema_version(*read);
    Result<json> document = normalize_storage_data(std::move(*read));
    return {{}, version, compact(*document), data_file_text(*document)};
}

Outcome through_member_texts(std::string_view bytes) {
    Result<StoredDocument> read = StoredDocument::read(bytes);
    if (!read) {
        return {read.error().message, {}, {}, {}};
    }
    std::optional<std::uint64_t> version = read->whole_schema_version();
    read->normalize();
    return {{}, version, read->compact(), read->pretty()};
}

// Data files of every kind the storage may meet, hand-edited or damaged ones
// included.
const std::vector<std::pair<std::string, std::string>> data_files = {
    {"sound", data_file_text(json{{"schemaVersion", 2u},
                                  {"sessions",
                                   {{{"id", "s1"},
                                     {"durationSec", 1500u},
                                     {"note", "Revisión: \"uno\"\n"},
                                     {"distractions", {{{"at", "2025"}, {"category", "móvil"}}}},
                                     {"focusRating", 4.5}}}},
                                  {"settings", {{"theme", "dark"}, {"soundVolume", 0.8}}},
                                  {"tasks", json::array()},
                                  {"activeTimer", {{"status", "running"}}}})},
    {"empty object", "{}"},
    {"blanks around", " \n\t{\"sessions\" : [ 1 , { } , [ ] ] }\r\n "},
    {"records of any shape",
     R"({"sessions": [1, "x", null, true, false, [[]], {}, {"nested": {"b": 1, "a": [{}]}}],
         "tasks": {"not": "a list"}, "projects": "x", "presets": null,
         "settings": [1], "activeTimer": 5, "mine": {"kept": [1, 2]}})"},
    {"keys out of order and repeated",
     R"({"z": 1, "a": 2, "sessions": [{"b": 1, "a": 2, "b": 3,
         "c": {"y": 1, "x": 2, "y": {"q": 1, "p": [3, 2]}}}, {"k": 1, "k": 2}],
         "a": {"dup": true}, "settings": {"zeta": 1, "theme": "dark", "theme": "light"}})"},
    {"keys that escape or sort by bytes",
     R"({"sessions": [{"\u00e9": 1, "e": 2, "\"q": 3, "\\b": 4, "\u0001": 5, "Z": 6}]})"},
    {"numbers of every kind",
     R"({"sessions": [0, -0, 1.0, -0.0, 0.0, 1e2, 1E400, -1e400, 1e-400, 2.5e+3,
         18446744073709551615, 18446744073709551616, -9223372036854775808,
         -9223372036854775809, 3.141592653589793, 1e-7, 5e-324, 0.1,
         123456789012345678901234567890, 1.7976931348623157e308]})"},
    {"escapes in strings",
     R"({"sessions": ["\u00e9\/\b\f\n\r\t\"\\\u0001\u001f\u007f\ud83d\ude00", "é 😀 ok"]})"},
    {"schema 1", R"({"schemaVersion": 1, "sessions": [{"id": "old"}]})"},
    {"schema 2.0", R"({"schemaVersion": 2.0})"},
    {"schema -1", R"({"schemaVersion": -1})"},
    {"schema as text", R"({"schemaVersion": "2"})"},
    {"schema as an object", R"({"schemaVersion": {"v": 3}})"},
    {"newer schema", R"({"schemaVersion": 3})"},
    {"huge schema", R"({"schemaVersion": 18446744073709551616})"},
    {"nesting at the limit", "{\"sessions\": " + nested(127) + "}"},
    {"nesting beyond the limit", "{\"sessions\": " + nested(128) + "}"},
    {"nesting far beyond the limit", "{\"sessions\": " + nested(100000) + "}"},
    {"invalid UTF-8 in a string", "{\"sessions\": [\"\xFF\"]}"},
    {"overlong UTF-8", "{\"sessions\": [\"\xC0\xAF\"]}"},
    {"UTF-8 surrogate", "{\"sessions\": [\"\xED\xA0\x80\"]}"},
    {"lone surrogate escape", R"({"sessions": ["\ud800"]})"},
    {"lone low surrogate escape", R"({"sessions": ["\udc00"]})"},
    {"surrogates the wrong way round", R"({"sessions": ["\ude00\ud83d"]})"},
    {"minus zero alone", R"({"a": -0, "b": [-0.0], "c": 0})"},
    {"byte-order mark", "\xEF\xBB\xBF{}"},
    {"truncated", "{\"sessions\": ["},
    {"truncated string", "{\"sessions\": [\"abc"},
    {"nothing", ""},
    {"something after", "{} {}"},
    {"trailing comma", R"({"sessions": [1,]})"},
    {"raw control character", "{\"s\": \"a\tb\"}"},
    {"an array", "[1, 2]"},
    {"a number", "5"},
    {"null", "null"},
};

TEST(StoredDocument, ReadsEveryFileAsABuiltValueWould) {
    for (const auto& [name, bytes] : data_files) {
        EXPECT_EQ(through_member_texts(bytes), through_a_built_value(bytes)) << name;
    }
}

// The fast reader steps back to the event reader wherever they could differ;
// where it does not, both must give the same texts.
TEST(StoredDocument, BothReadersAgree) {
    for (const auto& [name, bytes] : data_files) {
        if (!is_valid_utf8(bytes)) {
            continue;  // refused before either reader runs
        }
        Result<ReadMembers> fast = read_member_texts(bytes);
        Result<ReadMembers> events = read_member_texts_by_events(bytes);
        ASSERT_EQ(fast.has_value(), events.has_value()) << name;
        if (fast) {
            EXPECT_EQ(fast->members, events->members) << name;
            EXPECT_EQ(fast->is_object, events->is_object) << name;
        } else {
            EXPECT_EQ(fast.error().message, events.error().message) << name;
        }
    }
}

// A file read from disk is parsed where it lies, its buffer's spare bytes
// readable past its end: whatever they hold, the read is the one a copy of
// the bytes alone gives, and a text that stops short is still refused.
TEST(StoredDocument, ReadsInPlaceAsFromACopy) {
    const std::string after = R"("}]} 1e5, "x": true}]}]}]"})";
    for (const auto& [name, bytes] : data_files) {
        if (!is_valid_utf8(bytes)) {
            continue;
        }
        std::string buffer = bytes;
        while (buffer.size() < bytes.size() + in_place_spare) {
            buffer += after;
        }
        const std::string_view in_place(buffer.data(), bytes.size());
        Result<ReadMembers> read =
            read_member_texts(in_place, max_nesting_depth, buffer.capacity() - bytes.size());
        Result<ReadMembers> copied = read_member_texts(bytes);
        ASSERT_EQ(read.has_value(), copied.has_value()) << name;
        if (read) {
            EXPECT_EQ(read->members, copied->members) << name;
        } else {
            EXPECT_EQ(read.error().message, copied.error().message) << name;
        }
    }
}

TEST(StoredDocument, ALongVariedHistoryComesOutTheSame) {
    json document = default_storage_data();
    for (std::uint64_t i = 0; i < 300; ++i) {
        json session = {{"id", "s" + std::to_string(i)},
                        {"durationSec", i * 7},
                        {"rating", static_cast<double>(i) / 8},
                        {"note", std::string(i % 5, '\n') + "nota " + std::to_string(i)},
                        {"empty", i % 2 ? json::object() : json::array()}};
        if (i % 3 == 0) {
            session["distractions"] = {{{"at", "x"}, {"n", -static_cast<std::int64_t>(i)}}};
        }
        document["sessions"].push_back(session);
    }
    const std::string bytes = data_file_text(document);
    Outcome outcome = through_member_texts(bytes);
    EXPECT_EQ(outcome, through_a_built_value(bytes));
    // A document in the file's own layout is written back byte for byte.
    EXPECT_EQ(outcome.file, bytes);
}

// Saves merge the page's value into the kept document: the same answer and
// file as merging into a built value, whatever the page sends.
TEST(StoredDocument, MergesAsABuiltValueWould) {
    const std::string base = R"({"schemaVersion": 2, "sessions": [{"id": "a"}],
        "settings": {"theme": "dark", "extra": [1]}, "mine": 1})";
    const std::vector<json> saves = {
        json::object(),
        {{"sessions", {{{"b", 1u}, {"a", 2u}}}}, {"activeTimer", {{"status", "paused"}}}},
        {{"settings", {{"theme", "light"}, {"new", {{"deep", true}}}}}},
        {{"settings", "not an object"}},
        {{"settings", nullptr}, {"tasks", 5u}, {"projects", json::array()}},
        {{"schemaVersion", 9u}, {"unknown", {1.0, -0.0, 0.5}}},
        {{"sessions", {"\xFF", "ok"}}, {"settings", {{"bad", "\xC3"}}}},
    };
    for (std::size_t i = 0; i < saves.size(); ++i) {
        json built = *parse_data_text(base);
        merge_storage_data(built, saves[i]);
        normalize_in_place(built);

        StoredDocument stored = *StoredDocument::read(base);
        stored.merge(saves[i]);
        stored.normalize();
        EXPECT_EQ(stored.compact(), compact(built)) << i;
        EXPECT_EQ(stored.pretty(), data_file_text(built)) << i;
    }
    // Settings that are no object take an incoming object whole.
    StoredDocument odd = *StoredDocument::read(R"({"settings": [1]})");
    odd.merge({{"settings", {{"theme", "x"}}}});
    EXPECT_EQ(odd.compact(), R"({"settings":{"theme":"x"}})");
}

// The whole load as the page receives it: the reply text, and the file left
// as it was (or migrated), for sound files; the refusal for the others.
TEST(StoredDocument, TheLoadAnswersAndWritesAsBefore) {
    for (const auto& [name, bytes] : data_files) {
        testing::TemporaryFolder folder;
        const auto data = folder.path() / "quillmet.json";
        testing::write_text(data, bytes);
        StorageState state(folder.path(), DataFolderKind::primary);
        StorageResponse response = get_storage_data(state);
        std::string answer = storage_response_text(response);

        Outcome before = through_a_built_value(bytes);
        const std::string tail = ",\"isFallback\":false,\"storagePath\":" + compact(data.string()) +
                                 ",\"revisions\":" + compact(json(response.revisions)) + "}";
        if (!before.error.empty()) {
            EXPECT_EQ(answer, "{\"success\":false,\"error\":" + compact(before.error) + tail)
                << name;
            EXPECT_EQ(testing::read_text(data), bytes) << name;
            continue;
        }
        EXPECT_EQ(answer, "{\"success\":true,\"data\":" + before.answer + tail) << name;
        bool migrated = !before.version || *before.version < current_schema_version;
        EXPECT_EQ(testing::read_text(data), migrated ? before.file : bytes) << name;
        if (migrated) {
            EXPECT_EQ(testing::read_text(folder.path() / "quillmet.bak.json"), bytes) << name;
        }
    }
}

}  // namespace
}  // namespace quillmet::storage
