#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace quillmet::shell {

// Where the calling page was loaded from: the application's own address
// (local) or anywhere else (remote).
enum class CallOrigin { local, remote };

// One grant of a built-in operation. Label patterns hold no wildcards, so a
// pattern matches exactly the label it names.
struct CommandGrant {
    CallOrigin origin = CallOrigin::local;
    std::vector<std::string> window_labels;
    std::vector<std::string> webview_labels;
};

using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// Which built-in operations the pages may call. Fixed when the program is
// built; read for every call, never changed.
struct PermissionTable {
    GrantMap grants;
    GrantMap denials;
    // Whether the program's own commands are looked up in `grants` as well.
    bool checks_own_commands = false;
};

// Who is calling: the window and webview that hold the page, and where the
// page came from.
struct CallSource {
    std::string_view window_label;
    std::string_view webview_label;
    CallOrigin origin = CallOrigin::local;
};

// The shell's internal call by which a page collects data sent to it over a
// channel. It needs no grant.
inline constexpr std::string_view channel_fetch_command = "channel:fetch";

// Built-in operations are named `<module>:<operation>`; the program's own
// commands are plain names.
bool is_builtin_operation(std::string_view command);

// The check run before anything of a call is read. A call that needs a grant
// and has none fails with "Command <name> not allowed by ACL", the name as sent.
Result<void> check_permission(const PermissionTable& table, std::string_view command,
                              const CallSource& source);

// The refusal for a call that nothing handles. For a built-in operation the
// text names the operation's own part (after the module).
Error command_not_found(std::string_view command);
Error command_not_allowed(std::string_view command);

}  // namespace quillmet::shell
