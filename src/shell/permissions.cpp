/*
 * Decides whether a page's call may go ahead. check_permission looks the command up in the
 * denials, then in the grants. A grant matches only when its origin equals the caller's and one of
 * its webview or window labels equals the caller's label exactly. A matching denial cancels any
 * grant. Built-in operations need a grant, all except channel:fetch. The program's own commands
 * need one only from remote pages or when checks_own_commands is set.
 */
#include "shell/permissions.hpp"

#include <algorithm>

namespace quillmet::shell {
namespace {

bool grant_matches(const CommandGrant& grant, const CallSource& source) {
    // The origin must agree before any label is compared.
    if (grant.origin != source.origin) {
        return false;
    }
    auto matches_label = [](const std::vector<std::string>& patterns, std::string_view label) {
        return std::ranges::any_of(patterns, [label](const std::string& p) { return p == label; });
    };
    // Either label list is enough; an empty list matches nothing.
    return matches_label(grant.webview_labels, source.webview_label) ||
           matches_label(grant.window_labels, source.window_label);
}

bool has_matching_grant(const GrantMap& map, std::string_view command, const CallSource& source) {
    auto found = map.find(command);
    if (found == map.end()) {
        return false;
    }
    return std::ranges::any_of(found->second,
                               [&](const CommandGrant& g) { return grant_matches(g, source); });
}

}  // namespace

bool is_builtin_operation(std::string_view command) {
    auto colon = command.find(':');
    // Both sides of the first colon must be non-empty: "fs:read" counts, but ":read", "fs:" and
    // "read" do not.
    return colon != std::string_view::npos && colon > 0 && colon + 1 < command.size();
}

Error command_not_allowed(std::string_view command) {
    return Error{"Command " + std::string(command) + " not allowed by ACL"};
}

Error command_not_found(std::string_view command) {
    std::string_view name = command;
    if (is_builtin_operation(command)) {
        // "fs:read" gives "Command read not found".
        name = command.substr(command.find(':') + 1);
    }
    return Error{"Command " + std::string(name) + " not found"};
}

Result<void> check_permission(const PermissionTable& table, std::string_view command,
                              const CallSource& source) {
    bool denied = has_matching_grant(table.denials, command, source);
    // A denial makes granted false, so a call that needs a grant is refused even if a grant also
    // matches.
    bool granted = !denied && has_matching_grant(table.grants, command, source);

    bool needs_grant = false;
    if (is_builtin_operation(command)) {
        // channel:fetch never needs a grant, so it passes even when a denial matches it.
        needs_grant = command != channel_fetch_command;
    } else {
        needs_grant = source.origin == CallOrigin::remote || table.checks_own_commands;
    }
    if (needs_grant && !granted) {
        return std::unexpected(command_not_allowed(command));
    }
    return {};
}

}  // namespace quillmet::shell
