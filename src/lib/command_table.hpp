#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "lib/command_arguments.hpp"
#include "lib/host_state.hpp"
#include "shell/command_reply.hpp"

namespace quillmet {

// One call of the page: the host's state and the label of the window whose
// page sent it (empty when the call came from no window's page).
struct CommandContext {
    HostState& state;
    std::string_view window_label;
};

// The fifteen command names, byte for byte.
std::span<const std::string_view> command_names();

// A command's reply: compact JSON text of the result, or the refusal text.
using CommandResult = Result<std::string>;

// The part of a command that calls the file system. It runs on the disk
// thread, in order with all other disk work (a load after a save reads the
// save), and gives back the part that answers on the main thread, where a
// window may still have to act on what the disk said. It may use the storage
// service and the bounds store, and nothing else of the host's state.
using AnswerStep = std::move_only_function<CommandResult()>;
using CommandDiskStep = std::move_only_function<AnswerStep()>;

// What a command has done once its arguments are read on the main thread:
// answered, or left its disk step.
using CommandStart = std::variant<CommandResult, CommandDiskStep>;

// Starts one of the program's commands. Answers nothing when the name is none
// of the fifteen (the bridge then refuses with "Command <name> not found").
// Arguments are read in the command's order and the first that cannot be read
// refuses the call before anything runs. The commands that touch no file
// (window, title, version, blocker) answer here; those that do (storage,
// window state, import and export, and minimize, which obeys the stored
// setting) leave a disk step.
std::optional<CommandStart> start_command(CommandContext& context, std::string_view command,
                                          CommandBody body);

// Answers a started command through `reply`: at once, or once its disk step
// has run on the state's disk thread, back on the main thread (both here and
// now without a running disk thread). What a step throws is answered as an
// internal error.
void answer_command(HostState& state, CommandStart started, shell::CommandReply reply);

// Runs one of the commands to its reply here and now, disk step included.
std::optional<CommandResult> dispatch_command(CommandContext& context, std::string_view command,
                                              CommandBody body);

}  // namespace quillmet
