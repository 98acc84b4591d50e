#pragma once

// The bridge between the pages and the host.
//
// A page posts `{cmd, args}`, as its JSON text (one string, the page's
// way) or as the value itself, to the program's script message handler
// (`PageInterface::message_handler`, shell/app_context.hpp) and
// always gets one envelope back: `{"ok": true, "value": ...}` or
// `{"ok": false, "error": "text"}`. A text of more than a million
// characters comes in parts, each but the last answered at once and the last
// with the call's envelope (shell/message_reader.hpp). An envelope of a
// megabyte or more comes as `{"fetch": "<path>"}` instead, or in parts as
// `{"fetch": ["<path>", ...]}`, and the page reads each from that path of
// its own scheme, once, compressed, and joins the parts, or with `"splice":
// "<marker>"` parses them and puts the later parts' lists in the marker's
// place (shell/parked_answers.hpp). Calls are served only while the posting view
// shows the application's own address; the caller's window label comes from
// the view that posted, never from the message.
//
// Routing:
// - A plain name (no ':') is one of the program's own commands. It goes to
//   the single `CommandHandler` that start-up installs, on the main thread in
//   arrival order, which answers through its `CommandReply` at once or later
//   (the program's commands that wait for the disk answer when their work on
//   the program's disk thread is done, and the window goes on meanwhile).
// - `<module>:<operation>` is a built-in operation of the shell. It passes
//   the `PermissionCheck` first (refused before its arguments are read), then
//   goes to the module registered under `<module>`, which answers through its
//   reply object now or later. `event` is built in: `listen {event}`,
//   `unlisten {event}`, `emit {event, payload}`, `emit_to {target, event,
//   payload}`; an event reaches only the views that listen to its name. An
//   event the host sends as a state (`Desktop::emit_retained`) keeps its
//   latest payload, which a view gets as soon as it starts listening.
// - A name nothing handles answers "Command <name> not found".
//
// Adding a built-in module is one line at start-up, once the shell exists:
//
//     shell.bridge().register_module(std::make_unique<NotificationModule>());
//
// where the module derives from `shell::gtk::BuiltinModule`
// (src/shell/gtk/module_call.hpp) and names itself through `name()`.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/command_reply.hpp"

namespace quillmet::shell {

// Who called: the label of the window whose view posted the message.
struct CallInfo {
    std::string_view window_label;
};

// The program's own commands. Answers false, leaving the reply alone, when
// the name is none of them; otherwise true, having answered through `reply`
// or taken it (moved it away) to answer later.
using CommandHandler = std::function<bool(const CallInfo& caller, std::string_view command,
                                          nlohmann::json args, CommandReply& reply)>;

// Decides whether a window's page may call a built-in operation; the error
// is the refusal text ("Command <name> not allowed by ACL").
using PermissionCheck =
    std::function<Result<void>(std::string_view window_label, std::string_view operation)>;

// Until a permission table is installed, only the event operations pass.
Result<void> allow_event_module_only(std::string_view window_label, std::string_view operation);

// One call as posted by a page.
struct BridgeRequest {
    std::string command;
    nlohmann::json args = nlohmann::json::object();
};

// Messages are outside input: nesting deeper than this is refused unread,
// so neither the parser nor any later copy of the value can exhaust the
// stack. The limit on an argument's own nesting sits well above what any
// command takes, so that a command's own, tighter limit (and its text) is
// what a deep argument meets; the message object and `args` add their two
// levels on top of it.
inline constexpr std::size_t max_argument_depth = 256;
inline constexpr std::size_t max_message_depth = max_argument_depth + 2;

// Reads `{cmd, args}`: `cmd` a non-empty string; `args` an object, and
// anything else in its place (missing, null, an array, a number, a text)
// counts as an object without keys. A message that is no such object is
// refused with a reason.
Result<BridgeRequest> read_bridge_message(std::string_view json_text);

// Parses JSON text whose nesting stays within the limit.
Result<nlohmann::json> parse_limited_json(std::string_view text,
                                          std::size_t max_depth = max_message_depth);

// Compact JSON text; invalid UTF-8 inside strings is replaced, never thrown.
std::string dump_json(const nlohmann::json& value);

// The two envelopes. `value_json` must already be JSON text; it becomes the
// envelope in place when it has the room (a document's answer is megabytes).
std::string success_envelope(std::string value_json);
std::string error_envelope(std::string_view message);

// The same JSON text in ASCII only: every other character written as its
// six-character JSON escape (a surrogate pair beyond the first plane),
// invalid UTF-8 as U+FFFD. Text that is already ASCII comes back as it is.
std::string ascii_json_text(std::string text);

// The origin of the application's own page under this scheme:
// "<scheme>://localhost".
std::string application_origin(std::string_view scheme);

// Whether the address is the application's own page: the given scheme (never
// an empty one), host `localhost`, no user, no port.
bool is_application_address(std::string_view scheme, std::string_view uri);

// Event names: 1 to 256 characters of letters, digits, '-', '/', ':', '_'.
bool is_valid_event_name(std::string_view name);

// `<module>` of `<module>:<operation>`, `<operation>` likewise; empty for a
// plain command name.
std::string_view module_of(std::string_view command);
std::string_view operation_of(std::string_view command);

}  // namespace quillmet::shell
