/*
 * Lists the built-in operations that both windows' pages may call, along with the two window
 * labels, and turns them into a shell PermissionTable. build_permission_table walks the list once
 * and adds, for each name, a single local-origin grant naming both labels. It then turns off
 * checking of the program's own commands. The names stay in ascending byte order as the header
 * promises, and the array's declared size must equal the number of names listed.
 */
#include "config/permissions.hpp"

#include <array>
#include <string>

namespace quillmet::config {
namespace {

// Kept sorted so that the table reads in the order it is stored in.
constexpr std::array<std::string_view, 68> granted_operations = {
    "accessibility:announce",
    "autostart:disable",
    "autostart:enable",
    "autostart:is_enabled",
    "dialog:message",
    "dialog:open",
    "dialog:save",
    "event:emit",
    "event:emit_to",
    "event:listen",
    "event:unlisten",
    "global-shortcut:register",
    "global-shortcut:unavailable_reason",
    "global-shortcut:unregister",
    "global-shortcut:unregister_all",
    "notification:batch",
    "notification:cancel",
    "notification:check_permissions",
    "notification:create_channel",
    "notification:delete_channel",
    "notification:get_active",
    "notification:get_pending",
    "notification:is_permission_granted",
    "notification:list_channels",
    "notification:notify",
    "notification:permission_state",
    "notification:register_action_types",
    "notification:register_listener",
    "notification:remove_active",
    "notification:remove_listener",
    "notification:request_permission",
    "notification:show",
    "window:activity_name",
    "window:available_monitors",
    "window:close",
    "window:current_monitor",
    "window:cursor_position",
    "window:get_all_windows",
    "window:inner_position",
    "window:inner_size",
    "window:internal_toggle_maximize",
    "window:is_always_on_top",
    "window:is_closable",
    "window:is_decorated",
    "window:is_enabled",
    "window:is_focused",
    "window:is_fullscreen",
    "window:is_maximizable",
    "window:is_maximized",
    "window:is_minimizable",
    "window:is_minimized",
    "window:is_resizable",
    "window:is_visible",
    "window:minimize",
    "window:monitor_from_point",
    "window:outer_position",
    "window:outer_size",
    "window:primary_monitor",
    "window:refresh_hover",
    "window:scale_factor",
    "window:scene_identifier",
    "window:set_fullscreen",
    "window:set_popup_style",
    "window:set_title",
    "window:start_dragging",
    "window:theme",
    "window:title",
    "window:toggle_maximize",
};

// These must match the labels in the window definitions in app_config.cpp, or a window's page
// would get no grants.
constexpr std::array<std::string_view, 2> window_labels = {"main", "mini"};

}  // namespace

// A view over static storage that stays valid for the program's whole run.
std::span<const std::string_view> ui_grants() { return granted_operations; }

// A view over the same static label array that every grant copies from.
std::span<const std::string_view> granted_window_labels() { return window_labels; }

// Builds a fresh table on each call, so each caller owns its copy and may change it freely.
shell::PermissionTable build_permission_table() {
    shell::PermissionTable table;
    for (std::string_view operation : granted_operations) {
        shell::CommandGrant grant;
        grant.origin = shell::CallOrigin::local;
        // Each grant gets its own copy of both labels, so a later change to one grant leaves the
        // others alone.
        grant.window_labels.assign(window_labels.begin(), window_labels.end());
        // The map's index operator creates the operation's list on its first use. A name listed
        // twice would add a second grant to that list instead of replacing the first.
        table.grants[std::string(operation)].push_back(std::move(grant));
    }
    table.checks_own_commands = false;
    return table;
}

}  // namespace quillmet::config
