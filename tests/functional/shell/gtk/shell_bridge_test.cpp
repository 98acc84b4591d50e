// The bridge in real views: calls with their envelopes, the caller's label,
// refusals, events to one label only, payloads that survive any text, the
// page scheme and the navigation lock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "functional/shell/gtk/parked_reply_script.hpp"
#include "functional/shell/gtk/shell_support.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell_test {
namespace {

// The page served at /index.html in most tests. It records every event in `window.received`, and
// `send` posts a message and parses the JSON text that comes back. `post` also follows a parked
// answer: it keeps its address and splice marker in `lastAddress` and `lastSplice` for the tests
// to inspect, then reads it with `readParkedReply`. `readAgain` tells whether an address still
// serves anything; a fetch that throws gives "unread". The scheme tests expect this same text back
// for any path that names no file.
const std::string fixture_html = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>fixture</title><script>
window.received = [];
window.__quillmetEvent = (name, payload) => { window.received.push({ name, payload }); };
// The host answers with the envelope as JSON text, which the page parses;
// a large envelope waits at the address that the answer gives instead (or
// in parts, at a list of them), compressed as raw deflate. Parts with a
// splice marker are the envelope with the marker where its largest list
// stood, then lists of that list's elements.
window.send = async (message) =>
  JSON.parse(await window.webkit.messageHandlers.quillmet.postMessage(message));
)" + std::string(parked_reply_script) +
                                 R"(
window.post = async (message) => {
  const reply = await window.send(message);
  if (!("fetch" in reply)) return reply;
  window.lastAddress = reply.fetch;
  window.lastSplice = reply.splice;
  const read = await readParkedReply(reply);
  return typeof read === "string" ? JSON.parse(read) : read;
};
window.call = (cmd, args) => window.post({ cmd, args });
window.readAgain = async (address) => {
  try { return (await fetch(address)).ok; } catch { return "unread"; }
};
</script></head><body>fixture</body></html>)";

// Three files, keyed by path. Each test builds its own page and context from this table, so no
// test sees another's parked answers or listeners.
FixturePage fixture() {
    return FixturePage({{"/index.html", std::string(fixture_html)},
                        {"/quillmet-logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
                        {"/assets/app.js", "export const answer = 42;"}});
}

// The command goes in as a JSON string literal, so quotes or backslashes in it cannot break the
// script. A failed script is recorded as a non-fatal failure and yields null JSON, so the caller's
// comparison fails instead of crashing on an empty result.
nlohmann::json call(WebKitWebView* view, std::string_view command, const nlohmann::json& args) {
    auto result =
        run_script(view, "return await window.call(" + nlohmann::json(std::string(command)).dump() +
                             ", " + args.dump() + ");");
    EXPECT_TRUE(result) << (result ? "" : result.error().message);
    return result ? *result : nlohmann::json();
}

// The `{name, payload}` entries pushed by the page's event function, in arrival order; null when
// the script fails.
nlohmann::json received(WebKitWebView* view) {
    auto result = run_script(view, "return window.received;");
    return result ? *result : nlohmann::json();
}

// `callers` is captured by reference and must outlive the shell that runs these hooks. Every
// command that reaches the hook is recorded, including those it then declines.
shell::DesktopHooks recording_hooks(std::vector<std::string>& callers) {
    shell::DesktopHooks hooks;
    hooks.commands = [&callers](const shell::CallInfo& caller, std::string_view command,
                                nlohmann::json args, shell::CommandReply& reply) {
        // Recorded before the command is looked at, so the order of `callers` is the order in
        // which calls reached the program.
        callers.emplace_back(caller.window_label);
        if (command == "echo") {
            // The reply takes the value as JSON text; the shell wraps it as `{"ok": true, "value":
            // ...}`, which the tests compare against.
            reply(args.dump());
        } else if (command == "refuse") {
            // The quotes in the error text check that the error survives its trip into the
            // envelope and back.
            reply(fail("texto de error con \"comillas\""));
        } else if (command == "throw") {
            // The shell turns the exception into a refusal; the tests expect "Error interno:
            // boom".
            throw std::runtime_error("boom");
        } else {
            // Declining a command makes the shell answer "Command <name> not found".
            return false;
        }
        return true;
    };
    return hooks;
}

TEST(ShellBridge, CallsGetAnEnvelopeAndKnowTheirWindow) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    std::vector<std::string> callers;

    // The body runs while the shell is up; the shell ends when the body returns.
    run_shell(context, recording_hooks(callers), [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        WebKitWebView* mini = shell.view("mini");
        // Both views must have loaded their page before any script runs in them.
        ASSERT_TRUE(wait_for_page(main));
        ASSERT_TRUE(wait_for_page(mini));

        // Each view is told its own window label as a page global.
        EXPECT_EQ(*run_script(main, "return window.__QUILLMET_WINDOW_LABEL__;"), "main");
        EXPECT_EQ(*run_script(mini, "return window.__QUILLMET_WINDOW_LABEL__;"), "mini");
        // A see-through window needs to know whether anything shows behind it.
        const bool composited = gdk_screen_is_composited(gdk_screen_get_default());
        // The expected value is read from the same default screen the shell's windows use.
        EXPECT_EQ(*run_script(mini, "return window.__QUILLMET_SCREEN_COMPOSITED__;"), composited);

        const auto args = nlohmann::json::parse(R"({"a":[1,"x",null],"b":{"c":true}})");
        // A successful call arrives as `ok` plus the echoed value, whatever nesting or nulls the
        // value holds.
        EXPECT_EQ(call(main, "echo", args), (nlohmann::json{{"ok", true}, {"value", args}}));
        call(mini, "echo", nlohmann::json::object());
        // The hook saw one call from each view, each tagged with the label of the view it came
        // from.
        EXPECT_EQ(callers, (std::vector<std::string>{"main", "mini"}));

        // Text beyond ASCII arrives as it was sent, in a small answer and in
        // one large enough to wait for the page at an address of its scheme.
        const auto accented = nlohmann::json::parse("{\"t\":\"Sesi\xC3\xB3n \xF0\x9F\x8D\x85\"}");
        EXPECT_EQ(call(main, "echo", accented),
                  (nlohmann::json{{"ok", true}, {"value", accented}}));
        nlohmann::json large = {{"notes", nlohmann::json::array()}};
        // 40,000 entries of about 25 bytes each make over 1 MiB, as asserted below. That is large
        // enough for the answer to be parked at an address instead of returned inline.
        for (int i = 0; i < 40'000; ++i) {
            large["notes"].push_back("Concentraci\xC3\xB3n " + std::to_string(i) + " \xE6\xBC\xA2");
        }
        ASSERT_GT(large.dump().size(), std::size_t{1} << 20);
        EXPECT_EQ(call(main, "echo", large), (nlohmann::json{{"ok", true}, {"value", large}}));
        // Read once, it is gone.
        const auto address = run_script(main, "return window.lastAddress;");
        ASSERT_TRUE(address && address->is_string());
        EXPECT_TRUE(address->get<std::string>().starts_with(shell::parked_answer_prefix));
        // The address served once to `post`; the second fetch fails as a network error, which
        // `readAgain` reports as "unread" rather than `false`.
        EXPECT_EQ(*run_script(main, "return await window.readAgain(window.lastAddress);"),
                  "unread");
        // Larger still, it waits in parts: its list as lists of its
        // elements after the rest of it, and arrives whole.
        nlohmann::json larger = {{"notes", nlohmann::json::array()}, {"kept", {{"a", 1}}}};
        std::string long_text;
        // 150,000 entries push the envelope past two parked parts, so the answer must be split,
        // with its list as the split point.
        for (int i = 0; i < 150'000; ++i) {
            larger["notes"].push_back("\xF0\x9F\x8D\x85 Concentraci\xC3\xB3n " + std::to_string(i) +
                                      " \xE6\xBC\xA2");
            // `long_text` collects every note, to build a single string of about the same size for
            // the text-only case below.
            long_text += larger["notes"].back().get<std::string>();
        }
        ASSERT_GT(larger.dump().size(), 2 * shell::parked_part_size);
        EXPECT_EQ(call(main, "echo", larger), (nlohmann::json{{"ok", true}, {"value", larger}}));
        const auto parts = run_script(main, "return window.lastAddress;");
        ASSERT_TRUE(parts && parts->is_array());
        // One address per part from the shell's own sizing rule, plus one more. The expectation
        // therefore follows `parked_part_size` if that changes.
        EXPECT_EQ(parts->size(), shell::parked_part_count(larger.dump().size() + 20) + 1);
        // A splice marker is present only when the envelope was split at a list.
        EXPECT_TRUE(run_script(main, "return typeof window.lastSplice;") == "string");
        // One long text is cut between characters instead, and joined.
        const nlohmann::json text_only = {{"text", long_text}};
        EXPECT_EQ(call(main, "echo", text_only),
                  (nlohmann::json{{"ok", true}, {"value", text_only}}));
        const auto pieces = run_script(main, "return window.lastAddress;");
        ASSERT_TRUE(pieces && pieces->is_array());
        EXPECT_EQ(pieces->size(), shell::parked_part_count(text_only.dump().size() + 20));
        EXPECT_TRUE(run_script(main, "return typeof window.lastSplice;") == "undefined");
        // What a page left unread goes with it when the view loads again.
        const auto unread = run_script(
            main, "return (await window.send({cmd: 'echo', args: " + large.dump() + "})).fetch;");
        ASSERT_TRUE(unread && unread->is_string());
        // A marker in the old page: the wait below knows the reload finished when it is gone and
        // the fixture's functions exist again.
        ASSERT_TRUE(run_script(main, "window.before = true; return true;"));
        webkit_web_view_reload(main);
        ASSERT_TRUE(wait_until([&] {
            auto fresh =
                run_script(main, "return window.before === undefined && 'readAgain' in window;");
            return fresh && *fresh == true;
        }));
        // The reload discarded the view's unread parked answer.
        EXPECT_EQ(*run_script(main, "return await window.readAgain(" + unread->dump() + ");"),
                  "unread");
        // Nor does another view read it.
        const auto mains = run_script(
            main, "return (await window.send({cmd: 'echo', args: " + large.dump() + "})).fetch;");
        ASSERT_TRUE(mains && mains->is_string());
        // Mini is asked first: main's read would consume the answer, and then mini's failure would
        // prove nothing.
        EXPECT_EQ(*run_script(mini, "return await window.readAgain(" + mains->dump() + ");"),
                  "unread");
        // The owning view can still read it, which shows the refusal to mini came from the view
        // and not from expiry.
        EXPECT_EQ(*run_script(main, "return await window.readAgain(" + mains->dump() + ");"), true);

        struct Refusal {
            std::string_view command;
            std::string_view error;
        };
        // Each refusal arrives as `{"ok": false, "error": ...}`, whether it comes from the hook,
        // an exception, an unknown name or the permission check.
        const Refusal refusals[] = {
            {"refuse", "texto de error con \"comillas\""},
            {"throw", "Error interno: boom"},
            {"nope", "Command nope not found"},
            // No permission table installed: only the event module passes.
            {"window:minimize", "Command window:minimize not allowed by ACL"},
        };
        // Each case is labelled with its command so a failure shows which refusal differed.
        for (const Refusal& refusal : refusals) {
            EXPECT_EQ(call(main, refusal.command, nlohmann::json::object()),
                      (nlohmann::json{{"ok", false}, {"error", refusal.error}}))
                << refusal.command;
        }

        // Arguments that are no object: the permission check still comes
        // first, and a command reads them as an object without keys.
        for (const char* other : {"[1]", "\"text\"", "7"}) {
            // Arrays, strings and numbers as arguments still meet the permission check first.
            EXPECT_EQ(
                *run_script(main, std::string("return await window.call('window:minimize', ") +
                                      other + ");"),
                (nlohmann::json{{"ok", false},
                                {"error", "Command window:minimize not allowed by ACL"}}))
                << other;
            // The echo hook receives `{}` in place of arguments that are no object.
            EXPECT_EQ(
                *run_script(main, std::string("return await window.call('echo', ") + other + ");"),
                (nlohmann::json{{"ok", true}, {"value", nlohmann::json::object()}}))
                << other;
        }

        // The text is not the JSON of a `{cmd, args}` object, so the bridge rejects the message
        // before any hook sees it.
        auto malformed = run_script(main, "return await window.post('just text');");
        ASSERT_TRUE(malformed);
        EXPECT_EQ((*malformed)["ok"], false);
        EXPECT_TRUE((*malformed)["error"].get<std::string>().starts_with("invalid bridge message"));
    });
}

// The page posts each message as the JSON text of `{cmd, args}`: read as
// the message itself, whatever text it holds and however long, and refused
// as any other message when the text is no such object.
TEST(ShellBridge, AMessagePostedAsItsJsonTextIsReadAsTheMessage) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    std::vector<std::string> callers;

    run_shell(context, recording_hooks(callers), [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        ASSERT_TRUE(wait_for_page(main));
        // The expression is evaluated in the page, and its value is what gets posted, so these
        // cases post strings rather than objects.
        auto post_text = [&](const std::string& expression) {
            auto reply = run_script(main, "return await window.post(" + expression + ");");
            EXPECT_TRUE(reply) << (reply ? "" : reply.error().message);
            return reply ? *reply : nlohmann::json();
        };

        // Escaped quotes, a NUL escape, numbers with a fraction and a nested `cmd` key. Only the
        // top-level `cmd` names the command; the nested one is echoed as data.
        const auto args = nlohmann::json::parse(
            "{\"t\":\"Sesi\xC3\xB3n \xF0\x9F\x8D\x85 \\\"x\\\" \\u0000\",\"n\":[1,2.5,0,null],"
            "\"o\":{\"cmd\":\"nope\"}}");
        EXPECT_EQ(post_text("JSON.stringify({cmd: 'echo', args: " + args.dump() + "})"),
                  (nlohmann::json{{"ok", true}, {"value", args}}));
        // Text the page never makes but JSON reads: blanks, escapes.
        EXPECT_EQ(
            post_text(nlohmann::json(" {\"cmd\" : \"ech\\u006f\", \"args\": {\"a\":1}}\n").dump()),
            (nlohmann::json{{"ok", true}, {"value", {{"a", 1}}}}));
        // A message of megabytes, a session list's size.
        nlohmann::json large = {{"sessions", nlohmann::json::array()}};
        // 30,000 sessions give a posted text of over 1 MiB, as asserted below.
        for (int i = 0; i < 30'000; ++i) {
            large["sessions"].push_back(
                {{"id", "s" + std::to_string(i)}, {"note", "Concentraci\xC3\xB3n \xE6\xBC\xA2"}});
        }
        ASSERT_GT(large.dump().size(), std::size_t{1} << 20);
        EXPECT_EQ(post_text("JSON.stringify({cmd: 'echo', args: " + large.dump() + "})"),
                  (nlohmann::json{{"ok", true}, {"value", large}}));
        // Three echoes so far, one per accepted message.
        EXPECT_EQ(callers.size(), 3u);

        // In order: an array, a bare string, a truncated object, empty text, and an object without
        // `cmd`.
        for (const char* refused :
             {"'[1]'", "'\"echo\"'", "'{\"cmd\": \"echo\"'", "''", "JSON.stringify({args: {}})"}) {
            const nlohmann::json reply = post_text(refused);
            EXPECT_EQ(reply["ok"], false) << refused;
            EXPECT_TRUE(reply["error"].get<std::string>().starts_with("invalid bridge message"))
                << refused << " " << reply.dump();
        }
        // Still three: every malformed message is refused before the commands hook runs.
        EXPECT_EQ(callers.size(), 3u);
    });
}

// A program command may keep its reply and answer later, from the main
// thread, as the disk thread's work does: the page's call waits for it while
// other calls are answered, an answer of any size arrives whole, and a reply
// let go unanswered tells the page so.
TEST(ShellBridge, ACommandAnswersLaterWhileOtherCallsAreAnswered) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    std::vector<std::string> callers;
    std::vector<shell::CommandReply> held;
    shell::DesktopHooks hooks = recording_hooks(callers);
    // The recording hooks stay in place for every command except `hold`. A held reply is moved out
    // and kept unanswered, while `true` tells the shell the command was taken.
    hooks.commands = [echo = std::move(hooks.commands), &held](
                         const shell::CallInfo& caller, std::string_view command,
                         nlohmann::json args, shell::CommandReply& reply) {
        if (command != "hold") return echo(caller, command, std::move(args), reply);
        held.push_back(std::move(reply));
        return true;
    };

    run_shell(context, std::move(hooks), [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        ASSERT_TRUE(wait_for_page(main));
        // The calls are stored as promises and not awaited, so the script returns while all three
        // wait for their replies.
        ASSERT_TRUE(run_script(main,
                               "window.first = window.call('hold', {}); "
                               "window.second = window.call('hold', {}); "
                               "window.third = window.call('hold', {}); return true;"));
        // All three replies have reached the hook before anything is answered.
        ASSERT_TRUE(wait_until([&] { return held.size() == 3; }));
        // The held calls keep nothing else waiting.
        EXPECT_EQ(call(main, "echo", {{"n", 1}}),
                  (nlohmann::json{{"ok", true}, {"value", {{"n", 1}}}}));

        // Answered from another thread's task on the main loop, as the disk
        // thread's answers come; one large enough to be parked.
        nlohmann::json large = {{"notes", nlohmann::json::array()}};
        for (int i = 0; i < 60'000; ++i) large["notes"].push_back("nota " + std::to_string(i));
        // The replies are called from a task queued from another thread, which
        // `run_on_main_thread` runs on the main loop. Joining the thread only means the task is
        // queued.
        std::thread answering([&] {
            shell::run_on_main_thread([&] {
                // Large enough to be parked; `post` in the page follows the address, so
                // `window.first` still resolves to the whole value.
                held[0](large.dump());
                held[1](fail("el disco dijo que no"));
                // Overwriting the held reply drops it unanswered. The page then gets the shell's
                // `no_answer` text as an error.
                held[2] = shell::CommandReply();
            });
        });
        answering.join();
        EXPECT_EQ(*run_script(main, "return await window.first;"),
                  (nlohmann::json{{"ok", true}, {"value", large}}));
        EXPECT_EQ(*run_script(main, "return await window.second;"),
                  (nlohmann::json{{"ok", false}, {"error", "el disco dijo que no"}}));
        EXPECT_EQ(*run_script(main, "return await window.third;"),
                  (nlohmann::json{{"ok", false},
                                  {"error", std::string(shell::shell_texts().no_answer)}}));
    });
}

// The shell reaches the page only by the names the program gives it: under
// other names the page is served from its own origin, calls and events go
// through, and the globals are set, while none of the program's own names
// exist in the page.
TEST(ShellBridge, ThePageIsReachedByTheNamesTheContextGives) {
    // This page knows only the other names: handler `host` and event function `__hostEvent`. It
    // posts the `{cmd, args}` object itself, not its JSON text.
    constexpr std::string_view other_html = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>other</title><script>
window.received = [];
window.__hostEvent = (name, payload) => { window.received.push({ name, payload }); };
window.call = async (cmd, args) =>
  JSON.parse(await window.webkit.messageHandlers.host.postMessage({ cmd, args }));
</script></head><body>other</body></html>)";
    FixturePage page({{"/index.html", std::string(other_html)}});
    shell::AppContext context = test_context(page.table());
    // Every name the shell uses to reach the page comes from this interface: the scheme, the
    // message handler, the event function and the three globals.
    context.page = shell::PageInterface{
        .scheme = "app",
        .message_handler = "host",
        .event_function = "__hostEvent",
        .window_label_global = "hostLabel",
        .composited_global = "hostComposited",
        .software_rendering_global = "hostSoftware",
    };
    // The start address must use the interface's scheme, or the view would load nothing from the
    // fixture.
    context.start_address = "app://localhost/";
    std::vector<std::string> callers;

    run_shell(context, recording_hooks(callers), [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        // Waits for this view to show the page at the given address instead of the fixture's usual
        // one.
        ASSERT_TRUE(wait_for_page(main, "app://localhost/"));
        auto seen = run_script(main, R"(return {
            label: window.hostLabel,
            composited: typeof window.hostComposited,
            software: window.hostSoftware,
            origin: location.origin,
            secure: window.isSecureContext,
            ownHandler: typeof window.webkit.messageHandlers.quillmet,
            ownLabel: typeof window.__QUILLMET_WINDOW_LABEL__,
        };)");
        ASSERT_TRUE(seen) << seen.error().message;
        EXPECT_EQ((*seen)["label"], "main");
        EXPECT_EQ((*seen)["composited"], "boolean");
        // The software-rendering global must match what the shell reports.
        EXPECT_EQ((*seen)["software"], shell.software_rendering());
        EXPECT_EQ((*seen)["origin"], "app://localhost");
        EXPECT_EQ((*seen)["secure"], true);
        // No handler or global under the program's own names exists in this page.
        EXPECT_EQ((*seen)["ownHandler"], "undefined");
        EXPECT_EQ((*seen)["ownLabel"], "undefined");

        EXPECT_EQ(call(main, "echo", {{"a", 1}}),
                  (nlohmann::json{{"ok", true}, {"value", {{"a", 1}}}}));
        EXPECT_EQ(callers, std::vector<std::string>{"main"});
        EXPECT_EQ(call(main, "event:listen", {{"event", "ping"}})["ok"], true);
        // An event sent from the program's side reaches the page through `__hostEvent`.
        shell.emit("ping", {{"n", 1}});
        ASSERT_TRUE(wait_until([&] { return received(main).size() == 1; }));
        EXPECT_EQ(received(main)[0], (nlohmann::json{{"name", "ping"}, {"payload", {{"n", 1}}}}));

        // The program's own scheme is no address of this page.
        run_script(main, "location.href = 'quillmet://localhost/'; return null;");
        // A predicate that never holds turns the wait into a fixed 500 ms, long enough for a
        // navigation to have happened.
        wait_until([] { return false; }, 500);
        EXPECT_STREQ(webkit_web_view_get_uri(main), "app://localhost/");
    });
}

TEST(ShellBridge, GrantedOperationsWithoutAModuleAreNotFound) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    shell::DesktopHooks hooks;
    // Grants only `nothing:` and `event:` operations and refuses the rest. No commands hook is
    // set.
    hooks.permissions = [](std::string_view, std::string_view operation) -> Result<void> {
        if (operation.starts_with("nothing:") || operation.starts_with("event:")) return {};
        return std::unexpected(shell::command_not_allowed(operation));
    };
    run_shell(context, std::move(hooks), [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        ASSERT_TRUE(wait_for_page(main));
        // Granted, but no module answers it; the error names only the part after the colon.
        EXPECT_EQ(call(main, "nothing:here", nlohmann::json::object())["error"],
                  "Command here not found");
        // The hook's refusal shows as the ACL error.
        EXPECT_EQ(call(main, "dialog:open", nlohmann::json::object())["error"],
                  "Command dialog:open not allowed by ACL");
        // A name without a module prefix is reported not found, although this hook would refuse
        // it.
        EXPECT_EQ(call(main, "save_storage_data", nlohmann::json::object())["error"],
                  "Command save_storage_data not found");
    });
}

TEST(ShellBridge, EventsReachOnlyTheViewsThatListen) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        WebKitWebView* mini = shell.view("mini");
        ASSERT_TRUE(wait_for_page(main));
        ASSERT_TRUE(wait_for_page(mini));

        // Both views listen, so anything reaching only one of them shows that targeting worked.
        EXPECT_EQ(call(main, "event:listen", {{"event", "quillmet:ping"}})["ok"], true);
        EXPECT_EQ(call(mini, "event:listen", {{"event", "quillmet:ping"}})["ok"], true);

        // emit_to one label: only that view.
        call(main, "event:emit_to",
             {{"target", "mini"}, {"event", "quillmet:ping"}, {"payload", {{"n", 1}}}});
        ASSERT_TRUE(wait_until([&] { return received(mini).size() == 1; }));
        EXPECT_EQ(received(mini)[0],
                  (nlohmann::json{{"name", "quillmet:ping"}, {"payload", {{"n", 1}}}}));
        // Main listens too, but was not the target.
        EXPECT_TRUE(received(main).empty());

        // Text that would break any script it were spliced into.
        const nlohmann::json hostile = {
            {"text",
             "quote \" apostrophe ' backslash \\ </script><script>x()</script> "
             "line\u2028separator \U0001F345 ${x} `tick`"},
            {"list", {"\\\"", "\n\t", ""}}};
        // Sent from the program's side. The payload must arrive equal to what was sent, with no
        // character in it read as script.
        shell.emit_to("mini", "quillmet:ping", hostile);
        ASSERT_TRUE(wait_until([&] { return received(mini).size() == 2; }));
        EXPECT_EQ(received(mini)[1]["payload"], hostile);

        // emit: every listening view; a view that stopped listening gets nothing.
        call(mini, "event:unlisten", {{"event", "quillmet:ping"}});
        call(mini, "event:emit", {{"event", "quillmet:ping"}, {"payload", "todos"}});
        ASSERT_TRUE(wait_until([&] { return received(main).size() == 1; }));
        EXPECT_EQ(received(main)[0]["payload"], "todos");
        // Gives a stray delivery to mini 300 ms to show up before the count is checked.
        wait_until([] { return false; }, 300);
        EXPECT_EQ(received(mini).size(), 2u);

        // An event name with a space is refused with the argument error.
        auto refused = call(main, "event:listen", {{"event", "a b"}});
        EXPECT_EQ(refused["ok"], false);
        EXPECT_TRUE(refused["error"].get<std::string>().starts_with(
            "invalid args `event` for command `listen`"));
        // `emit_to` without `target` is refused.
        EXPECT_EQ(call(main, "event:emit_to", {{"event", "x"}})["ok"], false);
    });
}

// A page hears that the program ends before the loop does, and what it
// sends from its handler (a save it held back) still reaches the program.
TEST(ShellBridge, WhatAPageSendsWhenItHearsOfTheEndIsTaken) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    std::vector<std::string> callers;
    run_shell(context, recording_hooks(callers), [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        ASSERT_TRUE(wait_for_page(main));
        ASSERT_TRUE(wait_for_page(shell.view("mini")));
        const std::string ending(shell::program_ending_event);
        EXPECT_EQ(call(main, "event:listen", {{"event", ending}})["ok"], true);
        // Replaces the page's event function: on the ending event the page sends one echo and does
        // not wait for its reply.
        ASSERT_TRUE(run_script(main, R"(
            window.__quillmetEvent = (name) => {
              if (name === )" + nlohmann::json(ending).dump() +
                                         R"() window.send({ cmd: "echo", args: { last: true } });
            };
            return true;)"));
        // Clears the calls made so far, so only what the page sends during the ending can be
        // counted.
        callers.clear();
        // The body's end ends the shell.
    });
    // Checked after the shell has ended: the echo sent from the ending handler still reached the
    // commands hook.
    EXPECT_EQ(callers, std::vector<std::string>{"main"});
}

TEST(ShellBridge, ServesThePageSchemeAndKeepsTheViewOnIt) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        ASSERT_TRUE(wait_for_page(main));

        // Scripts and images load only with the right content type, so the
        // types are checked by loading, not by reading headers (WebKit keeps
        // a custom scheme's type out of the header list).
        auto fetched = run_script(main, R"(
            const text = async (path) => (await fetch(path)).text();
            const image = (path) => new Promise((resolve) => {
                const element = new Image();
                element.onload = () => resolve("loaded");
                element.onerror = () => resolve("error");
                element.src = path;
            });
            return {
                logo: await image("/quillmet%2Dlogo.svg"),
                logoText: await text("/quillmet%2Dlogo.svg"),
                module: (await import("./assets/app.js")).answer,
                missing: await text("/settings"),
                badEscape: await text("/%zz"),
                notUtf8: await text("/%FF"),
                escapedPercent: await text("/quillmet%252Dlogo.svg"),
                documentType: document.contentType,
                secure: window.isSecureContext,
                origin: location.origin,
            };)");
        // A failed script gives its message here instead of a series of comparisons against null.
        ASSERT_TRUE(fetched) << fetched.error().message;
        EXPECT_EQ((*fetched)["logo"], "loaded");
        EXPECT_EQ((*fetched)["logoText"], "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        EXPECT_EQ((*fetched)["module"], 42);
        // A path that names no file is answered with the index page.
        EXPECT_EQ((*fetched)["missing"], fixture_html);
        // The path is decoded once, by the lookup: these name no file.
        EXPECT_EQ((*fetched)["badEscape"], fixture_html);
        EXPECT_EQ((*fetched)["notUtf8"], fixture_html);
        EXPECT_EQ((*fetched)["escapedPercent"], fixture_html);
        EXPECT_EQ((*fetched)["documentType"], "text/html");
        EXPECT_EQ((*fetched)["secure"], true);
        EXPECT_EQ((*fetched)["origin"], "quillmet://localhost");

        // Both a new window and a navigation to an outside address are attempted.
        run_script(main,
                   "window.open('https://example.invalid/'); "
                   "location.href = 'https://example.invalid/'; return null;");
        wait_until([] { return false; }, 500);
        // The view stayed on its page, and no third window was opened for `window.open`.
        EXPECT_STREQ(webkit_web_view_get_uri(main), "quillmet://localhost/");
        EXPECT_EQ(*run_script(main, "return document.title;"), "fixture");
        EXPECT_EQ(shell.window_labels().size(), 2u);
    });
}

// The page's own alerts and questions are the shell's message boxes, in the
// program's words: its title, its buttons, and named so by a screen reader.
struct ScriptDialogSeen {
    // The message box's window title.
    std::string title;
    // The name the box gives to assistive technology.
    std::string accessible_name;
    // Button labels with mnemonics, in the order the answer loop reads them.
    std::vector<std::string> buttons;
};

// Answers the first message box that shows with `response`, noting what it showed.
void answer_next_message_box(ScriptDialogSeen& seen, int response) {
    // Lives on the heap until the polling callback answers a box and frees it. `seen` must outlive
    // that moment.
    struct Answer {
        ScriptDialogSeen* seen;
        int response;
    };
    // Must be scheduled before the script that opens the box, since that script waits until the
    // box is answered. The source checks every 50 ms.
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* answer = static_cast<Answer*>(data);
            GList* windows = gtk_window_list_toplevels();
            GtkMessageDialog* box = nullptr;
            // If several message boxes are visible, the last one in the toplevel list is taken.
            for (GList* item = windows; item; item = item->next) {
                if (GTK_IS_MESSAGE_DIALOG(item->data) &&
                    gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                    box = GTK_MESSAGE_DIALOG(item->data);
                }
            }
            g_list_free(windows);
            // No box yet: the source keeps running and checks again in 50 ms.
            if (!box) return G_SOURCE_CONTINUE;
            answer->seen->title = gtk_window_get_title(GTK_WINDOW(box));
            answer->seen->accessible_name =
                atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(box)));
            // The negative answer first, as the box lays them out.
            for (const int kind :
                 {GTK_RESPONSE_NO, GTK_RESPONSE_YES, GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK}) {
                GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), kind);
                if (GTK_IS_BUTTON(button)) {
                    answer->seen->buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
                }
            }
            // The response closes the box and lets the page's `confirm`, `alert` or `prompt`
            // return.
            gtk_dialog_response(GTK_DIALOG(box), answer->response);
            delete answer;
            return G_SOURCE_REMOVE;
        },
        new Answer{&seen, response});
}

TEST(ShellBridge, ThePagesAlertsAndQuestionsSpeakTheProgramsWords) {
    FixturePage page = fixture();
    const shell::AppContext context = test_context(page.table());
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        ASSERT_TRUE(wait_for_page(main));

        ScriptDialogSeen yes;
        answer_next_message_box(yes, GTK_RESPONSE_YES);
        // The box is answered with YES, so `confirm` returns true.
        EXPECT_EQ(*run_script(main, "return confirm('¿Eliminar la tarea?');"), true);
        EXPECT_EQ(yes.title, "Quillmet");
        EXPECT_EQ(yes.accessible_name, "Quillmet");
        // Mnemonic underscores are part of the labels as GTK returns them.
        EXPECT_EQ(yes.buttons, (std::vector<std::string>{"_No", "_Sí"}));

        ScriptDialogSeen no;
        answer_next_message_box(no, GTK_RESPONSE_NO);
        EXPECT_EQ(*run_script(main, "return confirm('¿Eliminar la tarea?');"), false);

        ScriptDialogSeen read;
        answer_next_message_box(read, GTK_RESPONSE_OK);
        EXPECT_EQ(*run_script(main, "alert('Hecho'); return 'cerrado';"), "cerrado");
        EXPECT_EQ(read.buttons, (std::vector<std::string>{"_Aceptar"}));

        ScriptDialogSeen asked;
        answer_next_message_box(asked, GTK_RESPONSE_CANCEL);
        // Cancelling a prompt gives null, as in a browser, even though a default text was offered.
        EXPECT_EQ(*run_script(main, "return prompt('Nombre', 'Ana');"), nullptr);
        EXPECT_EQ(asked.buttons, (std::vector<std::string>{"_Cancelar", "_Aceptar"}));
    });
}

}  // namespace
}  // namespace quillmet::shell_test
