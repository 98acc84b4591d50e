/*
 * Drives the command dispatcher through a fake host with its shared state registered, and checks
 * what each command refuses and what it replies. A table of cases gives a window label, a command,
 * a JSON body or raw bytes, and either the exact refusal text or the exact reply text. One
 * parameterized test runs every row through Registered::call, which wraps dispatch_command in a
 * CommandContext. Further tests check several things: that the table covers every name in
 * command_names, that names match exactly, and that refused calls leave host and storage
 * untouched. They also check how saves reach the storage, which commands need registered state,
 * and how titles and window bounds reach the host.
 */
#include "lib/command_table.hpp"

#include <gtest/gtest.h>

#include <set>

#include "fake_host.hpp"
#include "registered_host.hpp"
#include "temp_folder.hpp"

namespace quillmet {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::FakeStorage;
using testing::TempFolder;

// A host with every shared state registered, as after the setup step.
struct Registered : testing::RegisteredHost {
    // Registers the blocker monitor so sync_blocker_monitor finds its state; the setup-less test
    // below expects that command to be refused when the monitor is missing.
    Registered() { state.blocker = new_blocker_monitor(); }

    // An empty optional means no command of that name exists; an engaged one holds either the
    // reply text or the refusal, so callers dereference twice to reach the reply string.
    std::optional<Result<std::string>> call(std::string_view label, std::string_view command,
                                            const CommandBody& body) {
        // The context pairs the shared state with the calling window's label, which is what lets
        // read_import_file and open_data_folder refuse the mini window while main succeeds.
        CommandContext context{state, label};
        return dispatch_command(context, command, body);
    }
};

// One row of the argument table; each row sets exactly one of refusal and reply, because the test
// checks refusal first and otherwise dereferences reply unconditionally.
struct ArgumentCase {
    const char* name;
    const char* window;
    const char* command;
    std::optional<json> body;  // none: raw bytes
    // Exact error message expected; when set, the reply field is not looked at.
    std::optional<std::string> refusal;
    // Exact reply text as the command serializes it, such as "null", "true" or a JSON object; used
    // only when refusal is empty.
    std::optional<std::string> reply;
};

// Builds the dispatcher's argument-error wording. For example, invalid("title",
// "set_window_title", "key 'title' not found") gives: invalid args `title` for command
// `set_window_title`: key 'title' not found.
std::string invalid(const char* key, const char* command, const std::string& reason) {
    return std::string("invalid args `") + key + "` for command `" + command + "`: " + reason;
}

// Shared empty-object body; commands that read no arguments reply normally to it, and commands
// that need a key report that key as not found.
const json empty = json::object();
// A blocker payload that the payload_valid row expects sync_blocker_monitor to accept, replying
// null.
const json valid_payload = {{"active", true}, {"sessionKey", "k"}, {"processNames", {"x"}}};

// A title call with a stopwatch clock whose one field is replaced, or left
// out when `value` is none.
json title_with_clock_field(const char* field, std::optional<json> value) {
    // Starts from a complete clock so that each row's refusal names only the one field it replaced
    // or erased.
    json clock = {
        {"before", ""}, {"after", ""}, {"startedAt", 0}, {"elapsedBefore", 0}, {"target", nullptr}};
    if (value) {
        clock[field] = std::move(*value);
    } else {
        // Erasing rather than setting null exercises the missing-key message, as in the
        // title_clock_without_target row.
        clock.erase(field);
    }
    return json{{"title", "x"}, {"clock", std::move(clock)}};
}

// Several rows show how the reader behaves. Extra keys are accepted, a null clock, changes or
// revisions counts as absent, and get_storage_data ignores its body entirely. Errors in nested
// save fields carry the whole path as a prefix, for example field 'tasks': field 'steps[0]': field
// 'removed[1]'. An absent or null enabled flag lets toggle_mini_mode answer from the calling
// window: main gets true and mini gets false.
const ArgumentCase argument_cases[] = {
    {"title_missing",
     "main",
     "set_window_title",
     empty,
     invalid("title", "set_window_title", "key 'title' not found"),
     {}},
    {"title_number",
     "main",
     "set_window_title",
     json{{"title", 5}},
     invalid("title", "set_window_title", "type must be string, but is number"),
     {}},
    {"title_wrong_case",
     "main",
     "set_window_title",
     json{{"Title", "x"}},
     invalid("title", "set_window_title", "key 'title' not found"),
     {}},
    {"title_body_not_object",
     "main",
     "set_window_title",
     json::array({"x"}),
     invalid("title", "set_window_title", "key 'title' not found"),
     {}},
    {"title_raw_bytes",
     "main",
     "set_window_title",
     std::nullopt,
     invalid("title", "set_window_title",
             "expected a JSON value for key 'title', but the call carried raw bytes"),
     {}},
    {"title_with_extra_keys",
     "mini",
     "set_window_title",
     json{{"title", ""}, {"more", 1}},
     {},
     "null"},
    {"title_clock_not_object",
     "main",
     "set_window_title",
     json{{"title", "x"}, {"clock", "24:59"}},
     invalid("clock", "set_window_title", "type must be object, but is string"),
     {}},
    {"title_clock_without_target",
     "main",
     "set_window_title",
     title_with_clock_field("target", std::nullopt),
     invalid("clock", "set_window_title", "key 'target' not found"),
     {}},
    {"title_clock_negative_elapsed",
     "main",
     "set_window_title",
     title_with_clock_field("elapsedBefore", -1),
     invalid("clock", "set_window_title", "field 'elapsedBefore': out of range"),
     {}},
    {"title_clock_fractional_start",
     "main",
     "set_window_title",
     title_with_clock_field("startedAt", 1.5),
     invalid("clock", "set_window_title",
             "field 'startedAt': type must be a whole number, but is number"),
     {}},
    {"title_clock_zero_target",
     "main",
     "set_window_title",
     title_with_clock_field("target", 0),
     invalid("clock", "set_window_title", "field 'target': out of range"),
     {}},
    {"title_clock_huge_start",
     "main",
     "set_window_title",
     title_with_clock_field("startedAt", 18446744073709551615ULL),
     invalid("clock", "set_window_title", "field 'startedAt': out of range"),
     {}},
    {"title_clock_after_not_text",
     "main",
     "set_window_title",
     title_with_clock_field("after", 3),
     invalid("clock", "set_window_title", "field 'after': type must be string, but is number"),
     {}},
    {"title_clock_null",
     "main",
     "set_window_title",
     json{{"title", "x"}, {"clock", nullptr}},
     {},
     "null"},
    {"save_without_data",
     "main",
     "save_storage_data",
     empty,
     invalid("data", "save_storage_data", "key 'data' not found"),
     {}},
    {"save_with_null_data",
     "main",
     "save_storage_data",
     json{{"data", nullptr}},
     {},
     R"({"success":true})"},
    {"save_include_data_not_boolean",
     "main",
     "save_storage_data",
     json{{"data", json::object()}, {"includeData", "no"}},
     invalid("includeData", "save_storage_data", "type must be boolean, but is string"),
     {}},
    {"save_changes_not_object",
     "main",
     "save_storage_data",
     json{{"data", empty}, {"changes", json::array()}},
     invalid("changes", "save_storage_data", "type must be object, but is array"),
     {}},
    {"save_change_without_base",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes", {{"sessions", {{"revision", "p1"}, {"steps", json::array()}}}}}},
     invalid("changes", "save_storage_data", "field 'sessions': key 'base' not found"),
     {}},
    {"save_change_revision_not_text",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes", {{"tasks", {{"base", "h1"}, {"revision", 2}, {"steps", json::array()}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'revision': type must be string, but is number"),
     {}},
    {"save_change_steps_not_list",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes", {{"tasks", {{"base", "h1"}, {"revision", "p2"}, {"steps", empty}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps': type must be array, but is object"),
     {}},
    {"save_step_not_object",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes", {{"tasks", {{"base", "h1"}, {"revision", "p2"}, {"steps", {1}}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps[0]': type must be object, but is number"),
     {}},
    {"save_step_without_added",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes",
           {{"tasks",
             {{"base", "h1"}, {"revision", "p2"}, {"steps", {{{"removed", json::array()}}}}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps[0]': key 'added' not found"),
     {}},
    {"save_step_negative_position",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes",
           {{"tasks",
             {{"base", "h1"},
              {"revision", "p2"},
              {"steps", {{{"removed", {0, -1}}, {"added", json::array()}}}}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps[0]': field 'removed[1]': out of range"),
     {}},
    {"save_step_fractional_position",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes",
           {{"tasks",
             {{"base", "h1"},
              {"revision", "p2"},
              {"steps", {{{"removed", json::array()}, {"added", {{0.5, empty}}}}}}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps[0]': field 'added[0][0]': type must be a whole "
             "number, but is number"),
     {}},
    {"save_step_added_not_pair",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes",
           {{"tasks",
             {{"base", "h1"},
              {"revision", "p2"},
              {"steps", {{{"removed", json::array()}, {"added", {{0, empty, 1}}}}}}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps[0]': field 'added[0]': must be [position, record], "
             "but has 3 elements"),
     {}},
    {"save_step_added_record_alone",
     "main",
     "save_storage_data",
     json{{"data", empty},
          {"changes",
           {{"tasks",
             {{"base", "h1"},
              {"revision", "p2"},
              {"steps", {{{"removed", json::array()}, {"added", {empty}}}}}}}}}},
     invalid("changes", "save_storage_data",
             "field 'tasks': field 'steps[0]': field 'added[0]': type must be array, but is "
             "object"),
     {}},
    {"save_revisions_not_object",
     "main",
     "save_storage_data",
     json{{"data", empty}, {"revisions", "p1"}},
     invalid("revisions", "save_storage_data", "type must be object, but is string"),
     {}},
    {"save_revision_not_text",
     "main",
     "save_storage_data",
     json{{"data", empty}, {"revisions", {{"sessions", nullptr}}}},
     invalid("revisions", "save_storage_data",
             "field 'sessions': type must be string, but is null"),
     {}},
    {"save_changes_and_revisions_null",
     "main",
     "save_storage_data",
     json{{"data", empty}, {"changes", nullptr}, {"revisions", nullptr}},
     {},
     R"({"success":true})"},
    {"storage_ignores_body_null",
     "mini",
     "get_storage_data",
     json(nullptr),
     {},
     R"({"success":true,"data":{"settings":{}}})"},
    {"storage_ignores_body_array",
     "main",
     "get_storage_data",
     json::array({1}),
     {},
     R"({"success":true,"data":{"settings":{}}})"},
    {"mini_flag_number",
     "main",
     "toggle_mini_mode",
     json{{"enabled", 1}},
     invalid("enabled", "toggle_mini_mode", "type must be boolean, but is number"),
     {}},
    {"mini_flag_raw_bytes",
     "main",
     "toggle_mini_mode",
     std::nullopt,
     invalid("enabled", "toggle_mini_mode",
             "expected a JSON value for key 'enabled', but the call carried raw bytes"),
     {}},
    {"mini_flag_absent_from_main", "main", "toggle_mini_mode", empty, {}, "true"},
    {"mini_flag_null_from_mini",
     "mini",
     "toggle_mini_mode",
     json{{"enabled", nullptr}},
     {},
     "false"},
    {"export_first_missing_key",
     "main",
     "write_export_file",
     empty,
     invalid("filePath", "write_export_file", "key 'filePath' not found"),
     {}},
    // Arguments are read before the operation can refuse the window.
    {"export_without_content_from_mini",
     "mini",
     "write_export_file",
     json{{"filePath", "/x"}},
     invalid("content", "write_export_file", "key 'content' not found"),
     {}},
    {"import_from_mini",
     "mini",
     "read_import_file",
     json{{"filePath", "/etc/hostname"}},
     "Esta operación solo está disponible en la ventana principal",
     {}},
    {"import_path_number",
     "main",
     "read_import_file",
     json{{"filePath", 3}},
     invalid("filePath", "read_import_file", "type must be string, but is number"),
     {}},
    {"folder_from_mini",
     "mini",
     "open_data_folder",
     empty,
     "Esta operación solo está disponible en la ventana principal",
     {}},
    {"folder_from_main", "main", "open_data_folder", empty, {}, "null"},
    {"payload_number",
     "main",
     "sync_blocker_monitor",
     json{{"payload", 7}},
     invalid("payload", "sync_blocker_monitor",
             "type must be BlockerWarningPayload (an object or an array), but is number"),
     {}},
    {"payload_missing",
     "main",
     "sync_blocker_monitor",
     empty,
     invalid("payload", "sync_blocker_monitor", "key 'payload' not found"),
     {}},
    {"payload_valid", "main", "sync_blocker_monitor", json{{"payload", valid_payload}}, {}, "null"},
    {"version_from_mini", "mini", "get_app_version", empty, {}, "\"1.0.0\""},
    {"bounds_without_file", "mini", "load_window_state", empty, {}, "null"},
    {"maximized_query", "main", "is_window_maximized", empty, {}, "false"},
    {"dragging", "mini", "start_window_dragging", empty, {}, "null"},
    {"close", "main", "close_window", empty, {}, "null"},
    {"minimize", "main", "minimize_window", empty, {}, "null"},
    {"toggle_maximize", "main", "toggle_maximize_window", empty, {}, "null"},
};

// Empty fixture; the parameters come from argument_cases through INSTANTIATE_TEST_SUITE_P below.
class CommandArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Checks each row end to end: the command must be recognized, then the reply must be either the
// exact refusal or the exact success text the row names.
TEST_P(CommandArguments, RefuseOrReplyAsTheCommandReadsThem) {
    const ArgumentCase& c = GetParam();
    Registered host;
    // A row without a body sends RawBytesBody; commands that read a key refuse it with the
    // raw-bytes message, as the title_raw_bytes and mini_flag_raw_bytes rows show.
    CommandBody body = c.body ? CommandBody(*c.body) : CommandBody(RawBytesBody{});
    auto reply = host.call(c.window, c.command, body);
    // Every command named in the table must be recognized; a missing optional here means the name
    // fell through dispatch.
    ASSERT_TRUE(reply.has_value()) << "not handled";
    if (c.refusal) {
        // Streaming the success text shows what came back when a refusal was expected.
        ASSERT_FALSE(reply->has_value()) << **reply;
        EXPECT_EQ(reply->error().message, *c.refusal);
    } else {
        // Streaming the error message shows why a command refused when success was expected.
        ASSERT_TRUE(reply->has_value()) << reply->error().message;
        EXPECT_EQ(**reply, *c.reply);
    }
}

// Each instance is named after its row, so row names must stay unique and made only of letters,
// digits and underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(AllCommands, CommandArguments, ::testing::ValuesIn(argument_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Requires both that command_names lists fifteen distinct names and that the argument table
// exercises every one of them and no other name. Adding a command therefore means adding at least
// one row and changing the count.
TEST(CommandTable, CoversTheFifteenCommands) {
    std::set<std::string> covered;
    for (const ArgumentCase& c : argument_cases) covered.insert(c.command);
    // The set drops duplicates, so a name repeated in command_names would show up here as a size
    // below fifteen.
    std::set<std::string> names(command_names().begin(), command_names().end());
    EXPECT_EQ(names.size(), 15u);
    EXPECT_EQ(covered, names);
}

// Dispatch compares the whole name exactly: changed case, leading or trailing spaces, a suffix, an
// empty name and another naming style all fall through.
TEST(CommandTable, NamesAreMatchedWholeAndExactly) {
    Registered host;
    for (const char* name : {"Get_storage_data", "get_storage_data ", "get_storage_datas", "",
                             "window:minimize", " get_app_version"}) {
        // A name that does not match yields no optional at all, not a refusal.
        EXPECT_FALSE(host.call("main", name, json::object()).has_value()) << name;
    }
    // The storage counted no loads, so none of the near misses of get_storage_data reached the
    // storage.
    EXPECT_EQ(host.storage->loads, 0);
}

// Each refusal here comes from argument reading, and the checks show it happens before any effect.
// The main title keeps its initial text, the shell records no calls, and nothing is saved.
TEST(CommandTable, RefusedCallsChangeNothing) {
    Registered host;
    ASSERT_FALSE(host.call("main", "set_window_title", json::object())->has_value());
    EXPECT_EQ(host.host.windows["main"].title, "Quillmet");
    ASSERT_FALSE(host.call("main", "toggle_mini_mode", json{{"enabled", 1}})->has_value());
    EXPECT_TRUE(host.host.calls.empty());
    ASSERT_FALSE(host.call("main", "save_storage_data", json::object())->has_value());
    EXPECT_TRUE(host.storage->saved.empty());
}

// An absent, true or null includeData gives with_document, and only false gives without_document.
// In every case the data itself is saved as sent.
TEST(CommandTable, OnlyAnExplicitFalseLeavesTheDocumentOutOfASave) {
    Registered host;
    const json data = {{"activeTimer", nullptr}};
    const std::vector<std::pair<json, SaveReply>> cases = {
        {json{{"data", data}}, SaveReply::with_document},
        {json{{"data", data}, {"includeData", true}}, SaveReply::with_document},
        {json{{"data", data}, {"includeData", nullptr}}, SaveReply::with_document},
        {json{{"data", data}, {"includeData", false}}, SaveReply::without_document},
    };
    // The same host serves all four cases, so back() reads the save made by the current iteration.
    for (const auto& [args, reply] : cases) {
        ASSERT_TRUE(host.call("main", "save_storage_data", args)->has_value()) << args;
        EXPECT_EQ(host.storage->save_replies.back(), reply) << args;
        EXPECT_EQ(host.storage->saved.back(), data) << args;
    }
}

// The changes and revisions reach the storage as the page sent them: each
// record, whatever its shape, with its position, and the steps in order.
TEST(CommandTable, ASavesChangesAndRevisionsReachTheStorageAsSent) {
    // Checks that nothing is reshaped on the way into the SaveRequest: data, revisions, each
    // change's base, revision and steps.
    Registered host;
    // A record with nested arrays, a null and a non-ASCII escape, to show records are carried
    // without any check of their shape.
    const json odd = json::parse(R"({"z": [1, {"y": null}], "a": "\u00e9"})");
    // The change carries an unknown key, which the reader accepts, and the revisions name lists
    // that have no change in this call.
    const json args = {{"data", {{"settings", {{"sound", false}}}}},
                       {"includeData", false},
                       {"revisions", {{"projects", "pq-1"}, {"other", "pq-9"}}},
                       {"changes",
                        {{"sessions",
                          {{"base", "h3"},
                           {"revision", "pq-2"},
                           {"unknown", true},
                           {"steps",
                            {{{"removed", json::array()}, {"added", {{0, odd}}}},
                             {{"removed", {1, 4}}, {"added", {{1, 7}, {9, json::array()}}}}}}}}}}};
    ASSERT_TRUE(host.call("main", "save_storage_data", args)->has_value());
    // A single call must produce exactly one SaveRequest.
    ASSERT_EQ(host.storage->saved_requests.size(), 1u);
    const storage::SaveRequest& request = host.storage->saved_requests[0];
    EXPECT_EQ(request.data, args["data"]);
    // The expected entries are given in key order, not in the order sent, so the comparison does
    // not depend on the order of the page's keys.
    EXPECT_EQ(request.revisions, (storage::ListRevisions{{"other", "pq-9"}, {"projects", "pq-1"}}));
    ASSERT_EQ(request.changes.size(), 1u);
    // The key unknown to the reader does not appear as a separate change; only sessions is
    // present.
    const storage::ListChange& change = request.changes.at("sessions");
    EXPECT_EQ(change.base, "h3");
    EXPECT_EQ(change.revision, "pq-2");
    ASSERT_EQ(change.steps.size(), 2u);
    EXPECT_TRUE(change.steps[0].removed.empty());
    ASSERT_EQ(change.steps[0].added.size(), 1u);
    // Positions are read as unsigned sizes, so 0 from the page compares equal to 0u.
    EXPECT_EQ(change.steps[0].added[0].first, 0u);
    EXPECT_EQ(change.steps[0].added[0].second, odd);
    // Removed positions keep their sent order, 1 then 4.
    EXPECT_EQ(change.steps[1].removed, (std::vector<std::size_t>{1, 4}));
    ASSERT_EQ(change.steps[1].added.size(), 2u);
    EXPECT_EQ(change.steps[1].added[1].first, 9u);
    // An empty array is kept as a record value like any other, not dropped.
    EXPECT_EQ(change.steps[1].added[1].second, json::array());
    // includeData false in this same call also yields without_document.
    EXPECT_EQ(host.storage->save_replies.back(), SaveReply::without_document);
}

// Runs every command against a HostState with nothing registered. Only the seven listed commands
// refuse, each naming the missing type, the argument and the command. The rest either succeed or
// fail for reasons of their own.
TEST(CommandTable, WithoutSetupOnlyTheStatefulSevenAreRefused) {
    FakeHost fake;
    HostState state(fake);
    CommandContext context{state, "main"};
    // Each value is a fragment of the refusal, matched with find, so the wording around it may
    // change. minimize_window names its argument `storage`, where the others name `state`.
    const std::map<std::string, std::string> refused = {
        {"get_storage_data", "StorageState` no está registrado (argumento `state`"},
        {"save_storage_data", "StorageState` no está registrado (argumento `state`"},
        {"open_data_folder", "StorageState` no está registrado (argumento `state`"},
        {"minimize_window", "StorageState` no está registrado (argumento `storage`"},
        {"toggle_mini_mode", "WindowBoundsStore` no está registrado (argumento `state`"},
        {"load_window_state", "WindowBoundsStore` no está registrado (argumento `state`"},
        {"sync_blocker_monitor", "BlockerMonitor` no está registrado (argumento `state`"},
    };
    // One body carries the title and file keys, so that the title and file commands get past
    // argument reading and only their own checks or a missing state can refuse.
    const json bodies = {{"title", "t"}, {"filePath", "/nonexistent"}, {"content", "c"}};
    for (std::string_view name : command_names()) {
        // Calls dispatch_command directly with the unregistered context, bypassing Registered.
        auto reply = dispatch_command(context, name, bodies);
        ASSERT_TRUE(reply.has_value()) << name;
        auto expected = refused.find(std::string(name));
        if (expected != refused.end()) {
            ASSERT_FALSE(reply->has_value()) << name;
            // The message names the missing type together with the argument that needed it.
            EXPECT_NE(reply->error().message.find(expected->second), std::string::npos)
                << reply->error().message;
            // The refusal also names the command, wrapped in backticks.
            EXPECT_NE(reply->error().message.find("`" + std::string(name) + "`"),
                      std::string::npos);
        } else if (reply->has_value() == false) {
            // The file commands run and refuse for their own reasons only.
            EXPECT_EQ(reply->error().message.find("no está registrado"), std::string::npos)
                << name << ": " << reply->error().message;
        }
    }
    // A missing state is reported before a missing page argument.
    auto save = dispatch_command(context, "save_storage_data", json::object());
    // An empty body would otherwise fail on the missing data key; finding StorageState shows the
    // state check runs first.
    EXPECT_NE(save->error().message.find("StorageState"), std::string::npos);
}

// The reply comes back while the only recorded shell call is the close request for main, and the
// window is still visible.
TEST(CommandTable, CloseRepliesBeforeAnythingIsClosedOrHidden) {
    Registered host;
    auto reply = host.call("main", "close_window", json::object());
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(host.host.calls, std::vector<std::string>{"request_close main"});
    EXPECT_TRUE(host.host.windows["main"].visible);
}

TEST(CommandTable, ShellFailuresPassThroughUnchanged) {
    Registered host;
    // Failure keys use the fake host's form of an operation followed by a window label; the text
    // set here must come back as the refusal message unchanged.
    host.host.failures["is_maximized mini"] = "ventana ocupada";
    auto reply = host.call("mini", "is_window_maximized", json::object());
    ASSERT_FALSE(reply->has_value());
    EXPECT_EQ(reply->error().message, "ventana ocupada");
}

// The bounds file holds entries for both windows, yet when mini calls, the reply is main's entry.
// It is reserialized with keys in the order x, y, width, height, maximized, not the order in the
// file.
TEST(CommandTable, LoadWindowStateAnswersMainInDeclarationOrder) {
    Registered host;
    // The file name must be the one the bounds store reads in the host's data folder, or the reply
    // would be null as in the bounds_without_file row.
    testing::write_text(host.folder / "window-bounds.json",
                        R"({"main":{"height":700,"width":900,"x":-5,"y":7,"maximized":true},)"
                        R"("mini":{"height":150,"width":260,"x":1,"y":2}})");
    auto reply = host.call("mini", "load_window_state", json::object());
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(**reply, R"({"x":-5,"y":7,"width":900,"height":700,"maximized":true})");
}

// A title that carries a clock gives the calling window a CountingTitle copied field for field
// from that clock. A later title without a clock clears the counting title and sets the plain
// text.
TEST(CommandTable, ACountingTitleIsHandedToTheWindowAndAPlainTitleEndsIt) {
    Registered host;
    const json clock = {{"before", "⏱ "},
                        {"after", " - Enfoque | Quillmet"},
                        {"startedAt", 1'700'000'000'000LL},
                        {"elapsedBefore", 30},
                        {"target", 1500}};
    auto reply = host.call("main", "set_window_title",
                           json{{"title", "24:30 - Enfoque | Quillmet"}, {"clock", clock}});
    ASSERT_TRUE(reply && reply->has_value()) << reply->error().message;
    const auto& counting = host.host.windows["main"].counting_title;
    ASSERT_TRUE(counting.has_value());
    EXPECT_EQ(*counting,
              (CountingTitle{"⏱ ", " - Enfoque | Quillmet", 1'700'000'000'000LL, 30, 1500}));
    // Only main called, so mini has no counting title.
    EXPECT_FALSE(host.host.windows["mini"].counting_title.has_value());

    // A title without a clock must clear the counting title, or the window would keep showing
    // counted time.
    ASSERT_TRUE(host.call("main", "set_window_title", json{{"title", "Quillmet"}})->has_value());
    EXPECT_FALSE(host.host.windows["main"].counting_title.has_value());
    EXPECT_EQ(host.host.windows["main"].title, "Quillmet");
}

// Non-ASCII text reaches the main title byte for byte, and the mini window keeps its own title.
TEST(CommandTable, TitleWithUnicodeRoundTrips) {
    Registered host;
    auto reply = host.call("main", "set_window_title", json{{"title", "25:00 · Enfoque ⏸"}});
    ASSERT_TRUE(reply && reply->has_value());
    EXPECT_EQ(host.host.windows["main"].title, "25:00 · Enfoque ⏸");
    EXPECT_EQ(host.host.windows["mini"].title, "Quillmet Mini");
}

}  // namespace
}  // namespace quillmet
