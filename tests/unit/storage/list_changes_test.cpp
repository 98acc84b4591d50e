// Saves that carry a record list as what changed in it: each change gives
// the answer and the file a whole save of the resulting list gives, byte for
// byte; a change that does not fit is refused with nothing changed; every
// answer names the revision of each list held.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/list_changes.hpp"
#include "storage/storage_commands.hpp"
#include "storage/stored_document.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using nlohmann::json;
using testing::folder_entries;
using testing::read_text;
using testing::TemporaryFolder;

// Records of every shape a list may hold.
const json odd_records = json::parse(R"([
    {"id": "a", "note": "Revisión \"uno\"\n\t\u0001", "distractions": [{"at": "x"}, {}]},
    7, -0.5, "texto", null, true, [[1, [2]], []], {},
    {"z": {"y": [1, {"b": 2, "a": 1}]}, "": "empty key", "\u00e9": 1e300}
])");

// The n field holds the id's length as an unsigned number, so two records are equal exactly when
// their ids are.
json record(const std::string& id) { return {{"id", id}, {"n", id.size()}}; }

// One change table row: the steps are applied in order to before, and the list must then equal
// after.
struct ChangeCase {
    const char* name;
    json before;
    std::vector<ListStep> steps;
    json after;
};

// Removed positions index the list before the step and added positions index the list after it.
// For example, a b c d with removed {0, 2} leaves b d, and then adding p at 1 and q at 3 gives b p
// d q.
ListStep step(std::vector<std::size_t> removed,
              std::vector<std::pair<std::size_t, json>> added = {}) {
    return ListStep{std::move(removed), std::move(added)};
}

// The three-record list most cases start from.
const json abc = {record("a"), record("b"), record("c")};

// Worked chain: a b c, then x added at 0 gives x a b c, then removing 3 and adding y at 3 gives x
// a b y, then removing 0 gives a b y, then z at 0 and w at 4 give z a b y w. The deep case nests
// 126 arrays, which is accepted, while refusals() shows 127 being refused.
std::vector<ChangeCase> change_cases() {
    return {
        {"a record in front",
         abc,
         {step({}, {{0, record("x")}})},
         {record("x"), record("a"), record("b"), record("c")}},
        {"a record into an empty list",
         json::array(),
         {step({}, {{0, record("x")}})},
         {record("x")}},
        {"a record at the end",
         abc,
         {step({}, {{3, record("x")}})},
         {record("a"), record("b"), record("c"), record("x")}},
        {"the first edited",
         abc,
         {step({0}, {{0, record("x")}})},
         {record("x"), record("b"), record("c")}},
        {"one in the middle edited",
         abc,
         {step({1}, {{1, record("x")}})},
         {record("a"), record("x"), record("c")}},
        {"the last edited",
         abc,
         {step({2}, {{2, record("x")}})},
         {record("a"), record("b"), record("x")}},
        {"the first removed", abc, {step({0})}, {record("b"), record("c")}},
        {"the last removed", abc, {step({2})}, {record("a"), record("b")}},
        {"the only one removed", {record("a")}, {step({0})}, json::array()},
        {"all removed", abc, {step({0, 1, 2})}, json::array()},
        {"removed and added at other places in one step",
         {record("a"), record("b"), record("c"), record("d")},
         {step({0, 2}, {{1, record("p")}, {3, record("q")}})},
         {record("b"), record("p"), record("d"), record("q")}},
        {"a step that changes nothing", abc, {step({})}, abc},
        {"no step at all", abc, {}, abc},
        {"several steps, each from the list the last one left",
         abc,
         {step({}, {{0, record("x")}}), step({3}, {{3, record("y")}}), step({0}),
          step({}, {{0, record("z")}, {4, record("w")}})},
         {record("z"), record("a"), record("b"), record("y"), record("w")}},
        {"a record as deep as a document may nest it",
         json::array(),
         {step({}, {{0, json::parse(std::string(126, '[') + std::string(126, ']'))}})},
         json::array({json::parse(std::string(126, '[') + std::string(126, ']'))})},
        {"records of any shape kept as they are",
         odd_records,
         {step({1, 3}, {{0, json::parse(R"({"b": [3, {"d": 1, "c": null}], "a": "\u0000"})")},
                        {8, json::array({json::array(), json::object(), 1.5})}})},
         json::parse(R"([{"a": "\u0000", "b": [3, {"c": null, "d": 1}]},
             {"id": "a", "note": "Revisión \"uno\"\n\t\u0001", "distractions": [{"at": "x"}, {}]},
             -0.5, null, true, [[1, [2]], []], {},
             {"z": {"y": [1, {"b": 2, "a": 1}]}, "": "empty key", "\u00e9": 1e300},
             [[], {}, 1.5]])")},
    };
}

// A document holding `sessions` under the revision "p0-0" of the page's.
json document_with(const json& sessions) {
    // Besides sessions, the document holds one task, a settings object and the unknown member
    // mine, so the tests can see that a change to sessions leaves them as they were.
    return {{"sessions", sessions},
            {"tasks", {record("t")}},
            {"settings", {{"theme", "dark"}}},
            {"mine", {{"kept", true}}}};
}

// The folder is declared first because members are built in declaration order and state is
// constructed from the folder's path.
struct Stored {
    TemporaryFolder folder;
    // Each Stored has its own temporary folder, so cases never share a data file or a backup.
    StorageState state{folder.path(), DataFolderKind::primary};
    std::filesystem::path data() const { return folder.path() / data_file_name; }
};

TEST(ListChanges, EachChangeGivesWhatAWholeSaveOfTheResultGives) {
    for (const ChangeCase& c : change_cases()) {
        Stored changed;
        // The first save sends the list whole under the page revision p0-0, the base the change
        // below names.
        ASSERT_TRUE(save_storage_request(changed.state,
                                         {document_with(c.before), {{"sessions", "p0-0"}}, {}})
                        .success)
            << c.name;
        // The change names p0-0 as its base and p0-1 as the revision to hold afterwards. No member
        // is sent whole.
        StorageResponse response = save_storage_request(
            changed.state, {json::object(), {}, {{"sessions", {"p0-0", "p0-1", c.steps}}}});
        ASSERT_TRUE(response.success) << c.name << ": " << response.error;
        EXPECT_EQ(response.data->at("sessions"), c.after) << c.name;
        EXPECT_EQ(response.revisions.at("sessions"), "p0-1") << c.name;

        // A separate folder saves the expected result whole, giving the reference answer text and
        // file bytes.
        Stored whole;
        StorageResponse reference = save_storage_data(whole.state, document_with(c.after));
        ASSERT_TRUE(reference.success) << c.name;
        EXPECT_EQ(*response.data_text, *reference.data_text) << c.name;
        EXPECT_EQ(read_text(changed.data()), read_text(whole.data())) << c.name;
        // The previous file stays as the backup.
        EXPECT_EQ(json::parse(read_text(changed.folder.path() / backup_file_name))["sessions"],
                  c.before)
            << c.name;

        // What a change leaves is a list like any other: the next start
        // reads it, and the next change starts from it.
        StorageState restarted(changed.folder.path(), DataFolderKind::primary);
        // A fresh state reads the file written by the change, with no revision kept from before.
        StorageResponse reread = get_storage_data(restarted);
        EXPECT_EQ(reread.data->at("sessions"), c.after) << c.name;
        // A list read from the file answers with the text it was read as
        // until a change; after one, the answer holds the change.
        StorageResponse after_read = save_storage_request(
            restarted,
            {json::object(),
             {},
             {{"sessions",
               {reread.revisions.at("sessions"), "p1-1", {step({}, {{0, record("r")}})}}}}});
        // The change's base is the host revision the fresh read reported, and the list it changes
        // is the one read back from the file.
        ASSERT_TRUE(after_read.success) << c.name << ": " << after_read.error;
        json expected = c.after;
        expected.insert(expected.begin(), record("r"));
        EXPECT_EQ(get_storage_data(restarted).data->at("sessions"), expected) << c.name;
        // The first state still holds its own document under p0-1, unaffected by the restarted
        // state's write. Its list gains n but not r, which is why the size is one more than after.
        StorageResponse next = save_storage_request(
            changed.state,
            {json::object(), {}, {{"sessions", {"p0-1", "p0-2", {step({}, {{0, record("n")}})}}}}});
        ASSERT_TRUE(next.success) << c.name << ": " << next.error;
        EXPECT_EQ(next.data->at("sessions")[0], record("n")) << c.name;
        EXPECT_EQ(next.data->at("sessions").size(), c.after.size() + 1) << c.name;
    }
}

// Thousands of steps in one change, each cutting the list where the last
// ones left pieces, give what applying the steps one by one to the list's
// value gives, byte for byte in the answer and the file.
TEST(ListChanges, ManyStepsInOneChangeGiveWhatEachStepGivesInTurn) {
    // A fixed seed gives the same 2000 steps on every run.
    std::mt19937 random(54);
    // Draws from 0 to bound minus 1, so bound must not be zero. The removal loop stops on an empty
    // list, and the insertion loop only draws once length exceeds kept.size(), so length is at
    // least 1.
    auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    json before = json::array();
    for (int i = 0; i < 40; ++i) {
        before.push_back(record("r" + std::to_string(i)));
    }
    json after = before;
    std::vector<ListStep> steps;
    // Each step is both recorded and applied by hand to after, so after ends as the reference the
    // stored change must reproduce.
    for (int index = 0; index < 2000; ++index) {
        std::set<std::size_t> removed;
        // Up to two draws. The set drops repeats and yields ascending positions, which the
        // strictly increasing rule requires.
        for (std::size_t count = below(3); count > 0 && !after.empty(); --count) {
            removed.insert(below(after.size()));
        }
        json kept = json::array();
        for (std::size_t at = 0; at < after.size(); ++at) {
            if (!removed.contains(at)) {
                kept.push_back(after[at]);
            }
        }
        std::set<std::size_t> added_at;
        // The new list gains 0 to 2 records. Positions are drawn in the new list's range until
        // enough distinct ones exist.
        const std::size_t length = kept.size() + below(3);
        while (added_at.size() < length - kept.size()) {
            added_at.insert(below(length));
        }
        ListStep next{{removed.begin(), removed.end()}, {}};
        json made = json::array();
        std::size_t from_kept = 0;
        // Walks the new list's positions in order, so added positions come out strictly
        // increasing. Each added record is named after its step and position, so no two are equal,
        // and every other slot takes the next kept record.
        for (std::size_t at = 0; at < length; ++at) {
            if (added_at.contains(at)) {
                json value = record("s" + std::to_string(index) + "-" + std::to_string(at));
                next.added.emplace_back(at, value);
                made.push_back(value);
            } else {
                made.push_back(kept[from_kept++]);
            }
        }
        after = std::move(made);
        steps.push_back(std::move(next));
    }

    Stored changed;
    ASSERT_TRUE(
        save_storage_request(changed.state, {document_with(before), {{"sessions", "p0-0"}}, {}})
            .success);
    // All 2000 steps travel in one change from p0-0 to p0-1.
    StorageResponse response = save_storage_request(
        changed.state, {json::object(), {}, {{"sessions", {"p0-0", "p0-1", steps}}}});
    ASSERT_TRUE(response.success) << response.error;
    EXPECT_EQ(response.data->at("sessions"), after);
    Stored whole;
    StorageResponse reference = save_storage_data(whole.state, document_with(after));
    EXPECT_EQ(*response.data_text, *reference.data_text);
    EXPECT_EQ(read_text(changed.data()), read_text(whole.data()));
}

// Two lists change in one save, a third goes whole and the settings merge.
TEST(ListChanges, ChangesAndWholeMembersGoInOneSave) {
    Stored stored;
    ASSERT_TRUE(save_storage_request(stored.state, {document_with(abc), {{"sessions", "pa-1"}}, {}})
                    .success);
    // document_with was saved with a page revision for sessions only, so tasks is held under a
    // revision the host made, in h form.
    const std::string tasks = get_storage_data(stored.state).revisions.at("tasks");
    ASSERT_TRUE(tasks.starts_with("h"));
    // projects goes whole under pa-2, settings merge, and sessions and tasks change in the same
    // save. The tasks change uses the host revision as its base.
    StorageResponse saved =
        save_storage_request(stored.state,
                             {{{"projects", {record("p")}}, {"settings", {{"sound", false}}}},
                              {{"projects", "pa-2"}},
                              {{"sessions", {"pa-1", "pa-3", {step({1})}}},
                               {"tasks", {tasks, "pa-4", {step({}, {{1, record("u")}})}}}}},
                             SaveAnswer::without_document);
    ASSERT_TRUE(saved.success) << saved.error;
    // Asked for SaveAnswer::without_document, the answer carries revisions but no document.
    EXPECT_FALSE(saved.data);
    EXPECT_EQ(saved.revisions.at("projects"), "pa-2");
    EXPECT_EQ(saved.revisions.at("sessions"), "pa-3");
    EXPECT_EQ(saved.revisions.at("tasks"), "pa-4");
    const json held = *get_storage_data(stored.state).data;
    EXPECT_EQ(held["sessions"], json({record("a"), record("c")}));
    EXPECT_EQ(held["tasks"], json({record("t"), record("u")}));
    EXPECT_EQ(held["projects"], json({record("p")}));
    // The settings member merged: theme from before stays and sound is added.
    EXPECT_EQ(held["settings"]["theme"], "dark");
    EXPECT_EQ(held["settings"]["sound"], false);
    json expected = document_with({record("a"), record("c")});
    expected["tasks"] = {record("t"), record("u")};
    expected["projects"] = {record("p")};
    expected["settings"]["sound"] = false;
    Stored whole;
    ASSERT_TRUE(save_storage_data(whole.state, expected).success);
    // The file equals a whole save of the expected document, so mixing whole members, changes and
    // a merge leaves nothing different.
    EXPECT_EQ(read_text(stored.data()), read_text(whole.data()));
}

// stale holds the list keys the answer must name in stale_changes: only stale bases are named
// there, never malformed steps.
struct Refusal {
    const char* name;
    SaveRequest request;
    std::string error;
    std::vector<std::string> stale;
};

// Step numbers in these messages count from 1: the first step reports 1 and the second reports 2.
std::string step_refusal(const char* what) {
    return std::string("Los cambios de `sessions` no se pueden aplicar: el paso ") + what;
}

std::vector<Refusal> refusals() {
    // The setup saves sessions under pr-1, so this base fits unless a case passes another one.
    auto sessions = [](std::vector<ListStep> steps, std::string base = "pr-1") {
        return ListChanges{{"sessions", {std::move(base), "pr-2", std::move(steps)}}};
    };
    // One level deeper than the deepest record the change table accepts.
    std::string deep = std::string(127, '[') + std::string(127, ']');
    // Worked range check: a list of 3 with position 0 removed keeps 2, and one added record makes
    // 3, so added positions may be 0 to 2 and 3 is refused. In the mixed case only presets is
    // named stale, yet the sound sessions change is not applied either, since the whole save is
    // refused.
    return {
        {"a stale base",
         {json::object(), {}, sessions({step({0})}, "pr-0")},
         std::string(stale_changes_text),
         {"sessions"}},
        {"a host revision the page never had",
         {json::object(), {}, sessions({}, "h1")},
         std::string(stale_changes_text),
         {"sessions"}},
        {"one stale list among fine ones",
         {json::object(), {}, {{"sessions", {"pr-1", "pr-2", {}}}, {"presets", {"x", "pr-3", {}}}}},
         std::string(stale_changes_text),
         {"presets"}},
        {"a removed position beyond the list",
         {json::object(), {}, sessions({step({3})})},
         step_refusal("1 quita la posición 3 de una lista de 3 elementos"),
         {}},
        {"removed positions repeated",
         {json::object(), {}, sessions({step({1, 1})})},
         step_refusal("1 quita posiciones que no van en orden estrictamente creciente"),
         {}},
        {"removed positions going down",
         {json::object(), {}, sessions({step({2, 0})})},
         step_refusal("1 quita posiciones que no van en orden estrictamente creciente"),
         {}},
        {"an added position beyond the new list",
         {json::object(), {}, sessions({step({0}, {{3, record("x")}})})},
         step_refusal("1 añade en la posición 3 de una lista de 3 elementos"),
         {}},
        {"added positions going down",
         {json::object(), {}, sessions({step({}, {{1, record("x")}, {0, record("y")}})})},
         step_refusal("1 añade en posiciones que no van en orden estrictamente creciente"),
         {}},
        {"a later step that does not fit what the first left",
         {json::object(), {}, sessions({step({0, 1, 2}), step({0})})},
         step_refusal("2 quita la posición 0 de una lista de 0 elementos"),
         {}},
        {"a list both whole and changed",
         {{{"sessions", json::array()}}, {}, sessions({})},
         "La lista `sessions` viene a la vez entera y como cambios",
         {}},
        {"a change of what is no record list",
         {json::object(), {}, {{"settings", {"pr-1", "pr-2", {}}}}},
         "`changes` nombra `settings`, que no es una lista de registros (projects, tasks, "
         "sessions, presets)",
         {}},
        {"a revision of what is no record list",
         {{{"mine", json::array()}}, {{"mine", "pr-5"}}, {}},
         "`revisions` nombra `mine`, que no es una lista de registros (projects, tasks, "
         "sessions, presets)",
         {}},
        {"a page revision in the host's form",
         {json::object(), {}, {{"sessions", {"pr-1", "h9", {}}}}},
         "La revisión de `sessions` no es válida: las de la página no están vacías ni empiezan "
         "por «h»",
         {}},
        {"an empty page revision",
         {json::object(), {}, {{"sessions", {"pr-1", "", {}}}}},
         "La revisión de `sessions` no es válida: las de la página no están vacías ni empiezan "
         "por «h»",
         {}},
        {"a record nested too deep",
         {json::object(), {}, sessions({step({}, {{0, json::parse(deep)}})})},
         std::string(save_too_deep_text),
         {}},
    };
}

TEST(ListChanges, AChangeThatDoesNotFitIsRefusedWithNothingChanged) {
    for (const Refusal& refusal : refusals()) {
        Stored stored;
        ASSERT_TRUE(
            save_storage_request(stored.state, {document_with(abc), {{"sessions", "pr-1"}}, {}})
                .success);
        // Snapshots the answer, both files and the folder listing before the refused save, so
        // every trace of it can be checked afterwards.
        StorageResponse before = get_storage_data(stored.state);
        const std::string file = read_text(stored.data());
        const std::string backup = read_text(stored.folder.path() / backup_file_name);
        const auto entries = folder_entries(stored.folder.path());

        // The table is const and the request is moved into the call, so each case sends a copy.
        SaveRequest request = refusal.request;
        StorageResponse refused = save_storage_request(stored.state, std::move(request));
        EXPECT_FALSE(refused.success) << refusal.name;
        EXPECT_EQ(refused.error, refusal.error) << refusal.name;
        EXPECT_EQ(refused.stale_changes, refusal.stale) << refusal.name;
        // Even a refused answer reports the revisions still held, and they are unchanged.
        EXPECT_EQ(refused.revisions, before.revisions) << refusal.name;
        EXPECT_EQ(read_text(stored.data()), file) << refusal.name;
        EXPECT_EQ(read_text(stored.folder.path() / backup_file_name), backup) << refusal.name;
        // No temporary or partial file is left in the folder.
        EXPECT_EQ(folder_entries(stored.folder.path()), entries) << refusal.name;
        StorageResponse after = get_storage_data(stored.state);
        EXPECT_EQ(*after.data_text, *before.data_text) << refusal.name;
        EXPECT_EQ(after.revisions, before.revisions) << refusal.name;
    }
}

// A change that fits goes through after one was refused: the refusal left
// the list exactly where it was.
TEST(ListChanges, AStaleListSentWholeIsStoredAndChangedAfter) {
    Stored stored;
    // Saved with no page revision, so sessions is held under a host revision and any page base is
    // stale.
    ASSERT_TRUE(save_storage_request(stored.state, {document_with(abc), {}, {}}).success);
    StorageResponse stale = save_storage_request(
        stored.state, {json::object(), {}, {{"sessions", {"pq-1", "pq-2", {step({0})}}}}});
    ASSERT_EQ(stale.stale_changes, std::vector<std::string>{"sessions"});
    // Sending the list whole is never refused for staleness. It takes the page revision pq-2,
    // which later changes may name as their base.
    ASSERT_TRUE(
        save_storage_request(
            stored.state, {{{"sessions", {record("b"), record("c")}}}, {{"sessions", "pq-2"}}, {}})
            .success);
    StorageResponse changed = save_storage_request(
        stored.state, {json::object(), {}, {{"sessions", {"pq-2", "pq-3", {step({0})}}}}});
    ASSERT_TRUE(changed.success) << changed.error;
    EXPECT_EQ(changed.data->at("sessions"), json({record("c")}));
}

// True only for h followed by one or more digits. A bare h or any other character after it fails.
bool is_host_revision(const std::string& revision) {
    return revision.size() > 1 && revision.front() == 'h' &&
           revision.find_first_not_of("0123456789", 1) == std::string::npos;
}

TEST(ListRevisions, EveryAnswerNamesEachHeldList) {
    Stored stored;
    // sessions is a list, tasks holds a number and projects and presets are absent, so three lists
    // come from the defaults and one from the file.
    testing::write_text(stored.data(), R"({"schemaVersion": 2, "sessions": [1], "tasks": 5})");

    // Read from the file, or filled from the defaults: the host's own.
    StorageResponse loaded = get_storage_data(stored.state);
    // Every record list gets a revision, whether it was read or filled in.
    ASSERT_EQ(loaded.revisions.size(), 4u);
    std::set<std::string> seen;
    for (std::string_view key : record_list_keys) {
        const std::string& revision = loaded.revisions.at(std::string(key));
        EXPECT_TRUE(is_host_revision(revision)) << key << " " << revision;
        seen.insert(revision);
    }
    // Four distinct values, so no two lists share a revision.
    EXPECT_EQ(seen.size(), 4u);

    // A whole list takes the page's revision, or a fresh one of the host's;
    // a change its new revision; the rest keep theirs.
    StorageResponse named = save_storage_request(
        stored.state, {{{"sessions", {2}}, {"tasks", json::array()}}, {{"sessions", "pz-1"}}, {}},
        SaveAnswer::without_document);
    EXPECT_EQ(named.revisions.at("sessions"), "pz-1");
    // tasks went whole without a page revision, so the host gives it a fresh one.
    EXPECT_TRUE(is_host_revision(named.revisions.at("tasks")));
    EXPECT_FALSE(seen.contains(named.revisions.at("tasks")));
    // A list neither sent whole nor changed keeps its revision.
    EXPECT_EQ(named.revisions.at("projects"), loaded.revisions.at("projects"));
    // A list sent whole is never refused for its name: one the page may not
    // give (the host's own, as a list loaded and sent back unchanged has,
    // or none) is stored under a fresh name of the host's.
    StorageResponse renamed = save_storage_request(
        stored.state, {{{"projects", {3}}, {"presets", json::array()}},
                       {{"projects", loaded.revisions.at("projects")}, {"presets", ""}},
                       {}});
    // The projects revision is in host form and the presets one is empty, neither of which a page
    // may give. A whole save still succeeds and stores both under fresh host revisions, unlike a
    // change naming such a revision, which refusals() shows being refused.
    ASSERT_TRUE(renamed.success) << renamed.error;
    EXPECT_EQ(renamed.data->at("projects"), json({3}));
    for (const char* key : {"projects", "presets"}) {
        const std::string& revision = renamed.revisions.at(key);
        EXPECT_TRUE(is_host_revision(revision)) << key;
        EXPECT_FALSE(seen.contains(revision)) << key;
    }
    StorageResponse changed = save_storage_request(
        stored.state, {json::object(), {}, {{"sessions", {"pz-1", "pz-2", {step({0})}}}}});
    // The change's new revision is now held, while tasks keeps the one its whole save got.
    EXPECT_EQ(changed.revisions.at("sessions"), "pz-2");
    EXPECT_EQ(changed.revisions.at("tasks"), named.revisions.at("tasks"));

    // The timer's own save and a settings save leave every list's.
    StorageResponse beat = save_storage_data(stored.state, testing::heartbeat(5));
    StorageResponse settings = save_storage_data(stored.state, {{"settings", {{"a", 1}}}});
    EXPECT_EQ(beat.revisions, changed.revisions);
    EXPECT_EQ(settings.revisions, changed.revisions);
    // A failed save names what is still held.
    StorageResponse refused = save_storage_data(stored.state, 5);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.revisions, changed.revisions);

    // Read again from the disk (a new run), every list is the host's again,
    // and no revision of before counts.
    StorageState again(stored.folder.path(), DataFolderKind::primary);
    // A new state reading the same file assigns fresh host revisions that match neither earlier
    // set.
    StorageResponse reread = get_storage_data(again);
    for (std::string_view key : record_list_keys) {
        const std::string& revision = reread.revisions.at(std::string(key));
        EXPECT_TRUE(is_host_revision(revision)) << key;
        EXPECT_NE(revision, changed.revisions.at(std::string(key))) << key;
        EXPECT_NE(revision, loaded.revisions.at(std::string(key))) << key;
    }
    // pz-2 was the last revision in the earlier state, but the new state never held it, so the
    // change is stale.
    StorageResponse stale = save_storage_request(
        again, {json::object(), {}, {{"sessions", {"pz-2", "pz-3", {step({0})}}}}});
    EXPECT_EQ(stale.stale_changes, std::vector<std::string>{"sessions"});
    // sessions is empty because the earlier change removed position 0 from [2] and that result
    // reached the file.
    EXPECT_EQ(get_storage_data(again).data->at("sessions"), json::array());
}

// The document itself refuses a change to a member it does not hold as a
// list (the storage's documents always hold all four as lists).
TEST(ListChanges, OnlyAListHeldAsAnArrayTakesSteps) {
    // Reads the document straight from text, bypassing normalization, so sessions can hold a
    // non-list.
    StoredDocument document = *StoredDocument::read(R"({"sessions": 5, "tasks": [1]})");
    // sessions holds 5, so even a change with no steps is refused with this message.
    Result<void> refused = document.apply("sessions", {"", "p1", {}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "Los cambios de `sessions` no se pueden aplicar: los datos guardados no la tienen "
              "como lista");
    // A refused change records no revision for the list.
    EXPECT_FALSE(document.revision_of("sessions"));
    // A list that is absent is refused the same way.
    EXPECT_FALSE(document.apply("projects", {"", "p1", {}}));
    // Both refusals leave the compact text exactly as it was read.
    EXPECT_EQ(document.compact(), R"({"sessions":5,"tasks":[1]})");
    // Removing position 0 from [1] and adding 2 at 0 gives [2]. The change's new revision is then
    // recorded for tasks.
    ASSERT_TRUE(document.apply("tasks", {"", "p1", {step({0}, {{0, 2}})}}));
    EXPECT_EQ(document.compact(), R"({"sessions":5,"tasks":[2]})");
    EXPECT_EQ(document.revision_of("tasks"), "p1");
}

// The layout kept per record gives back the compact text exactly, whatever
// the strings hold.
TEST(StoredRecords, TheCompactTextIsTheLayoutWithoutItsBlanks) {
    // Strings hold quotes, backslashes and structural characters, so the layout must tell text
    // inside strings from the JSON around them.
    const std::vector<std::string> compacts = {
        R"({"a":"x \" y \\","b":[1,{"c":" : , [ ] { } \n"}],"d":{}})",
        R"("\\\\\"")",
        R"([[],{},[[[]]]])",
        "-1.5e-07",
        R"({"k\"ey":"va\\\"l"})",
        "null",
    };
    for (const std::string& compact : compacts) {
        std::string laid_out;
        // Lays the compact text out with an indent of 2, and compacting that layout must restore
        // the input byte for byte.
        append_indented(laid_out, compact, 2);
        std::string back;
        append_compacted(back, laid_out);
        EXPECT_EQ(back, compact) << laid_out;
    }
}

}  // namespace
}  // namespace quillmet::storage
