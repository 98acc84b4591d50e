/*
 * Checks the UI grant list from configuration and the `shell::PermissionTable` built from it.
 * Together the tests pin the list's size, order and split by module. They also require one
 * local-origin entry per grant that names both windows. Sample commands must then be allowed by
 * `shell::check_permission`, or refused with its ACL message.
 */
#include "config/permissions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace quillmet::config {
namespace {

TEST(PermissionTable, HoldsTheSixtyEightGrantsSortedByModule) {
    auto grants = ui_grants();
    ASSERT_EQ(grants.size(), 68u);
    // Sorted with no two equal neighbours, so the list holds no duplicate names.
    EXPECT_TRUE(std::ranges::is_sorted(grants));
    EXPECT_EQ(std::ranges::adjacent_find(grants), grants.end());

    std::map<std::string, int> per_module;
    for (std::string_view name : grants) {
        // The module is the part before the first colon; a name without a colon stops the test.
        auto colon = name.find(':');
        ASSERT_NE(colon, std::string_view::npos) << name;
        ++per_module[std::string(name.substr(0, colon))];
    }
    // The counts add up to 68: 1 + 4 + 36 + 3 + 3 + 4 + 17.
    std::map<std::string, int> expected{{"accessibility", 1}, {"event", 4},  {"window", 36},
                                        {"autostart", 3},     {"dialog", 3}, {"global-shortcut", 4},
                                        {"notification", 17}};
    EXPECT_EQ(per_module, expected);
}

TEST(PermissionTable, EveryGrantNamesBothWindowsForLocalPagesOnly) {
    shell::PermissionTable table = build_permission_table();
    EXPECT_EQ(table.grants.size(), 68u);
    EXPECT_TRUE(table.denials.empty());
    // The table does not check the application's own commands, only the module commands listed
    // here.
    EXPECT_FALSE(table.checks_own_commands);
    for (const auto& [name, list] : table.grants) {
        ASSERT_EQ(list.size(), 1u) << name;
        EXPECT_EQ(list[0].origin, shell::CallOrigin::local);
        EXPECT_EQ(list[0].window_labels, (std::vector<std::string>{"main", "mini"}));
        EXPECT_TRUE(list[0].webview_labels.empty());
    }
}

TEST(PermissionTable, GrantsWhatThePagesUseAndRefusesWindowChanges) {
    shell::PermissionTable table = build_permission_table();
    for (const char* window : {"main", "mini"}) {
        // The caller has an empty webview label, which matches because each grant's webview list
        // is empty.
        shell::CallSource source{window, "", shell::CallOrigin::local};
        for (const char* allowed :
             {"window:set_fullscreen", "window:set_popup_style", "window:refresh_hover",
              "window:is_fullscreen", "window:start_dragging", "window:internal_toggle_maximize",
              "event:emit_to", "dialog:message", "global-shortcut:unregister_all",
              "notification:notify", "autostart:enable", "accessibility:announce"}) {
            EXPECT_TRUE(shell::check_permission(table, allowed, source)) << allowed << window;
        }
        // The refusals include whole modules that have no grants, such as "tray" and "path",
        // besides window changes not granted.
        for (const char* refused :
             {"window:hide", "window:show", "window:set_size", "window:maximize",
              "window:set_position", "window:set_always_on_top", "global-shortcut:is_registered",
              "global-shortcut:register_all", "tray:new", "path:resolve"}) {
            auto result = shell::check_permission(table, refused, source);
            ASSERT_FALSE(result) << refused;
            // A refused command's error names it in the form "Command <name> not allowed by ACL".
            EXPECT_EQ(result.error().message,
                      "Command " + std::string(refused) + " not allowed by ACL");
        }
    }
}

}  // namespace
}  // namespace quillmet::config
