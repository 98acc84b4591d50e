/*
 * Checks the default storage document and the two functions that combine and repair documents. The
 * default-document tests pin its top-level members, its built-in projects and presets, and that
 * every number keeps its integer or floating kind when written through data_file_text. The merge
 * tests lay an incoming object over a current one: top-level members replace, settings merge one
 * level deep when both sides are objects, and inputs that are not objects leave the current
 * document as it was. The normalize tests fill missing or wrongly typed members from the defaults,
 * keep unknown keys, refuse non-objects and unsupported unsigned schema versions, and require a
 * second pass to change nothing.
 */
#include "storage/document.hpp"

#include <gtest/gtest.h>

#include "storage/data_file.hpp"
#include "storage_test_support.hpp"
#include "unit/storage/reference_document.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using testing::data_file_text;
using testing::merge_storage_data;
using testing::normalize_storage_data;

// Listed in alphabetical order because nlohmann::json objects iterate their keys sorted, so this
// is exactly the order keys_of yields for the default settings.
const std::vector<std::string> default_setting_keys = {"autoStartBreaks",
                                                       "autoStartWork",
                                                       "avoidedApps",
                                                       "avoidedWebsites",
                                                       "closeToTray",
                                                       "colorTheme",
                                                       "dailyGoalMin",
                                                       "enableBlockerWarnings",
                                                       "enableFocusRating",
                                                       "focusModeHideAll",
                                                       "launchOnStartup",
                                                       "minimizeToTray",
                                                       "sound",
                                                       "soundTone",
                                                       "soundVolume",
                                                       "theme",
                                                       "weeklyGoalMin"};

// Collects keys in the object's own iteration order, which for nlohmann::json is sorted, so
// comparisons against sorted lists hold whatever order the document was built in.
std::vector<std::string> keys_of(const json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

TEST(DefaultDocument, HoldsTheBuiltInRecordsAndSettings) {
    json document = default_storage_data();
    EXPECT_EQ(keys_of(document),
              (std::vector<std::string>{"activeTimer", "presets", "projects", "schemaVersion",
                                        "sessions", "settings", "tasks"}));
    // The default has the activeTimer member present but null, not absent, so keys_of above still
    // lists it.
    EXPECT_TRUE(document["activeTimer"].is_null());
    EXPECT_EQ(document["tasks"], json::array());
    EXPECT_EQ(document["sessions"], json::array());
    EXPECT_EQ(keys_of(document["settings"]), default_setting_keys);

    // Only the second built-in project is compared in full. The loop checks what all four share:
    // the same createdAt and no isArchived key at all.
    ASSERT_EQ(document["projects"].size(), 4u);
    EXPECT_EQ(document["projects"][1], (json{{"id", "proj-coding"},
                                             {"name", "Desarrollo & Código"},
                                             {"color", "#06B6D4"},
                                             {"createdAt", "2024-01-01T00:00:00.000Z"}}));
    for (const json& project : document["projects"]) {
        // Absence is checked rather than a false value, so a default that wrote isArchived: false
        // would fail here.
        EXPECT_FALSE(project.contains("isArchived"));
        EXPECT_EQ(project["createdAt"], "2024-01-01T00:00:00.000Z");
    }
    ASSERT_EQ(document["presets"].size(), 3u);
    EXPECT_EQ(document["presets"][0]["name"], "Pomodoro Clásico (25/5)");
    EXPECT_EQ(document["presets"][2]["id"], "preset-quick");
    for (const json& preset : document["presets"]) {
        EXPECT_FALSE(preset.contains("isCustom"));
    }
}

TEST(DefaultDocument, WritesNumbersInTheirKind) {
    json document = default_storage_data();
    // Integers must be unsigned JSON numbers, not doubles, or they would be written with a decimal
    // point and the text checks below would not match.
    EXPECT_TRUE(document["schemaVersion"].is_number_unsigned());
    EXPECT_TRUE(document["settings"]["dailyGoalMin"].is_number_unsigned());
    EXPECT_TRUE(document["presets"][0]["workMin"].is_number_unsigned());
    EXPECT_TRUE(document["settings"]["soundVolume"].is_number_float());

    std::string text = data_file_text(document);
    // Pins the pretty layout: 240 is written bare and followed by a comma because more settings
    // keys come after dailyGoalMin alphabetically.
    EXPECT_NE(text.find("\"dailyGoalMin\": 240,"), std::string::npos);
    // weeklyGoalMin is the last settings key in sorted order, so its line ends in a newline rather
    // than a comma.
    EXPECT_NE(text.find("\"weeklyGoalMin\": 1200\n"), std::string::npos);
    // soundVolume is the one floating setting and is written as 0.8, not in a longer form.
    EXPECT_NE(text.find("\"soundVolume\": 0.8,"), std::string::npos);
    // The whole default document reads back as exactly itself.
    EXPECT_EQ(json::parse(text), document);
}

// One merge table row: name is printed on failure, current is copied and merged in place, and the
// copy must then equal expected.
struct MergeCase {
    const char* name;
    json current;
    json incoming;
    json expected;
};

TEST(MergeStorageData, LaysIncomingKeysOverCurrent) {
    // The settings hold an extra key that no incoming value names, and custom is an unknown
    // top-level key, so every case can show what a merge leaves untouched.
    const json base = {{"projects", {{{"id", "p"}}}},
                       {"settings", {{"theme", "system"}, {"sound", true}, {"extra", 1}}},
                       {"activeTimer", nullptr},
                       {"custom", "kept"}};
    // Returns a copy of base with one top-level member replaced, so each expected value spells out
    // only what the case changes.
    auto with = [&](const char* key, json value) {
        json document = base;
        document[key] = std::move(value);
        return document;
    };
    // Worked example: incoming settings {theme: dark} over {theme: system, sound: true, extra: 1}
    // give {theme: dark, sound: true, extra: 1}. A value inside settings, like sound becoming an
    // object, still replaces whole, and so do lists, null settings and settings laid over a
    // non-object. A non-object on either side leaves current unchanged.
    const std::vector<MergeCase> cases = {
        {"one setting changes alone",
         base,
         {{"settings", {{"theme", "dark"}}}},
         with("settings", {{"theme", "dark"}, {"sound", true}, {"extra", 1}})},
        {"active timer alone",
         base,
         {{"activeTimer", {{"status", "paused"}}}},
         with("activeTimer", {{"status", "paused"}})},
        {"lists are replaced whole",
         base,
         {{"projects", json::array()}},
         with("projects", json::array())},
        {"settings null replace the settings",
         base,
         {{"settings", nullptr}},
         with("settings", nullptr)},
        {"settings values are replaced whole",
         base,
         {{"settings", {{"sound", {{"a", 1}}}}}},
         with("settings", {{"theme", "system"}, {"sound", {{"a", 1}}}, {"extra", 1}})},
        {"settings are created when missing",
         {{"projects", json::array()}},
         {{"settings", {{"theme", "light"}}}},
         {{"projects", json::array()}, {"settings", {{"theme", "light"}}}}},
        {"settings over a non-object are replaced",
         {{"settings", 5}},
         {{"settings", {{"theme", "light"}}}},
         {{"settings", {{"theme", "light"}}}}},
        {"new top-level keys are added", base, {{"another", {1, 2}}}, with("another", {1, 2})},
        {"incoming not an object", base, json::array({1}), base},
        {"incoming null", base, nullptr, base},
        {"current not an object", json::array(), {{"a", 1}}, json::array()},
    };
    for (const MergeCase& test : cases) {
        // The cases are const and merge_storage_data edits its first argument, so each case works
        // on a copy.
        json current = test.current;
        merge_storage_data(current, test.incoming);
        EXPECT_EQ(current, test.expected) << test.name;
    }
}

// Each expected result is the default document plus the case's edits, so a no-op lambda means the
// output must equal the defaults exactly.
TEST(NormalizeStorageData, FillsWhatIsMissingAndKeepsTheRest) {
    const json defaults = default_storage_data();
    struct Case {
        const char* name;
        json document;
        std::function<void(json&)> expect_change;  // applied to the defaults
    };
    // An empty list is a valid list and is kept, while null or a value of another kind is replaced
    // by the default list. The four schema cases all end at the default version: 1 is upgraded,
    // and 3.0, -1 and "3" count as old rather than unsupported.
    const std::vector<Case> cases = {
        {"empty object", json::object(), [](json&) {}},
        {"empty project list stays empty",
         {{"projects", json::array()}},
         [](json& d) { d["projects"] = json::array(); }},
        {"null projects become the built-in ones", {{"projects", nullptr}}, [](json&) {}},
        {"lists of another kind are replaced",
         {{"tasks", "x"}, {"sessions", 3}, {"presets", {}}},
         [](json&) {}},
        {"settings are laid over the defaults",
         {{"settings", {{"soundVolume", 0.5}, {"streakMinMinutes", 30u}}}},
         [](json& d) {
             // Replaces the default 0.8, showing incoming settings win key by key.
             d["settings"]["soundVolume"] = 0.5;
             // A key not among default_setting_keys is kept alongside the filled-in defaults.
             d["settings"]["streakMinMinutes"] = 30u;
         }},
        {"settings null become the defaults", {{"settings", nullptr}}, [](json&) {}},
        {"unknown top-level keys survive",
         {{"myKey", {{"a", 1u}}}},
         [](json& d) {
             // An unknown top-level member passes through normalization as it is.
             d["myKey"] = {{"a", 1u}};
         }},
        {"an active timer of any kind stays",
         {{"activeTimer", "text"}},
         [](json& d) { d["activeTimer"] = "text"; }},
        {"records are not looked into",
         {{"sessions", {1, "two", nullptr}}},
         [](json& d) {
             // Records inside a list are not checked: a number, a string and a null survive
             // unchanged.
             d["sessions"] = {1, "two", nullptr};
         }},
        {"schema 1 becomes 2", {{"schemaVersion", 1u}}, [](json&) {}},
        {"schema 3.0 is an old one", {{"schemaVersion", 3.0}}, [](json&) {}},
        {"schema -1 is an old one", {{"schemaVersion", -1}}, [](json&) {}},
        {"schema text is an old one", {{"schemaVersion", "3"}}, [](json&) {}},
    };
    for (const Case& test : cases) {
        // Starts from a fresh copy of the defaults each time, so one case's edits cannot leak into
        // the next.
        json expected = defaults;
        test.expect_change(expected);
        Result<json> normalized = normalize_storage_data(test.document);
        // ASSERT stops the case before the dereference below when normalization failed, and prints
        // the error message.
        ASSERT_TRUE(normalized) << test.name << ": " << normalized.error().message;
        EXPECT_EQ(*normalized, expected) << test.name;
        // Holds even for inputs whose schemaVersion was the float 3.0, the signed -1 or text,
        // since all of them end at the default version.
        EXPECT_TRUE((*normalized)["schemaVersion"].is_number_unsigned()) << test.name;
        // Normalising twice changes nothing.
        EXPECT_EQ(normalize_storage_data(*normalized).value(), *normalized) << test.name;
    }
}

TEST(NormalizeStorageData, RefusesWhatCannotBeADocument) {
    // Every non-object shares one message, while an unsigned version beyond the supported one is
    // reported with its value. The largest 64-bit unsigned value appears in full, with no overflow
    // or sign change.
    const std::vector<std::pair<json, std::string>> cases = {
        {json::array(), "El archivo de datos no contiene un objeto JSON"},
        {"text", "El archivo de datos no contiene un objeto JSON"},
        {nullptr, "El archivo de datos no contiene un objeto JSON"},
        {{{"schemaVersion", 3u}}, "Versión de esquema no compatible: 3"},
        {{{"schemaVersion", 18446744073709551615u}},
         "Versión de esquema no compatible: 18446744073709551615"},
    };
    for (const auto& [document, text] : cases) {
        Result<json> normalized = normalize_storage_data(document);
        // The dumped input identifies which case failed.
        ASSERT_FALSE(normalized) << document.dump();
        EXPECT_EQ(normalized.error().message, text);
    }
}

TEST(NormalizeStorageData, KeepsUnknownKeysThroughLaterMerges) {
    // x is not a default settings key and myKey is not a default member; both must outlive every
    // step below.
    json document = normalize_storage_data({{"myKey", 1u}, {"settings", {{"x", true}}}}).value();
    merge_storage_data(document, {{"activeTimer", {{"status", "running"}}}});
    // Settings merge key by key, so theme is added while x stays. projects is replaced whole.
    merge_storage_data(document, {{"settings", {{"theme", "dark"}}}, {"projects", json::array()}});
    // A second normalization after the merges must keep the unknown keys and must not reset the
    // merged theme or timer to defaults.
    document = normalize_storage_data(document).value();
    EXPECT_EQ(document["myKey"], 1u);
    EXPECT_EQ(document["settings"]["x"], true);
    EXPECT_EQ(document["settings"]["theme"], "dark");
    EXPECT_EQ(document["activeTimer"]["status"], "running");
}

}  // namespace
}  // namespace quillmet::storage
