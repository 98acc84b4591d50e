#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "lib/command_arguments.hpp"
#include "lib/host_state.hpp"

namespace quillmet {

// One call of the page: the host's state and the label of the window whose
// page sent it (empty when the call came from no window's page).
struct CommandContext {
    HostState& state;
    std::string_view window_label;
};

// The fifteen command names, byte for byte.
std::span<const std::string_view> command_names();

// Runs one of the program's commands. Answers nothing when the name is none
// of the fifteen (the bridge then refuses with "Command <name> not found");
// otherwise the reply: compact JSON text of the result, or the refusal text.
// Arguments are read in the command's order and the first that cannot be
// read refuses the call before anything runs.
std::optional<Result<std::string>> dispatch_command(CommandContext& context,
                                                    std::string_view command,
                                                    const CommandBody& body);

}  // namespace quillmet
