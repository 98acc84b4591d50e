/*
 * Tests check_permission against a small permission table, and the message command_not_found
 * builds. small_table grants three commands to local calls from the windows "main" and "mini". The
 * parameterised suite sends each call through check_permission and compares any refusal text
 * exactly. Separate tests add a denial, a grant by webview label and the checks_own_commands flag.
 */
#include "shell/permissions.hpp"

#include <gtest/gtest.h>

namespace quillmet::shell {
namespace {

PermissionTable small_table() {
    PermissionTable table;
    for (const char* name : {"window:minimize", "event:listen", "dialog:open"}) {
        // Each grant is for local calls whose window label is "main" or "mini", with no webview
        // labels, so a remote call or any other window matches none of them.
        table.grants[name].push_back(CommandGrant{CallOrigin::local, {"main", "mini"}, {}});
    }
    return table;
}

struct CheckCase {
    const char* command;
    const char* window;
    CallOrigin origin;
    const char* refusal;  // nullptr: allowed
};

class PermissionCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PermissionCheck, AllowsOrRefusesWithTheExactText) {
    const CheckCase& c = GetParam();
    // The webview label is empty, so only the window label can match a grant here.
    auto result = check_permission(small_table(), c.command, CallSource{c.window, "", c.origin});
    if (c.refusal == nullptr) {
        EXPECT_TRUE(result.has_value()) << result.error().message;
    } else {
        ASSERT_FALSE(result.has_value());
        // The whole message is compared, so its wording is part of what check_permission promises.
        EXPECT_EQ(result.error().message, c.refusal);
    }
}

// The expected results show that prefixed commands such as window:minimize need a grant.
// Unprefixed names from a local page pass without one. channel:fetch passes although it has a
// prefix.
INSTANTIATE_TEST_SUITE_P(
    Calls, PermissionCheck,
    ::testing::Values(CheckCase{"window:minimize", "main", CallOrigin::local, nullptr},
                      CheckCase{"window:minimize", "mini", CallOrigin::local, nullptr},
                      CheckCase{"event:listen", "mini", CallOrigin::local, nullptr},
                      // Not granted operations, in either window, and invented modules.
                      CheckCase{"window:hide", "main", CallOrigin::local,
                                "Command window:hide not allowed by ACL"},
                      CheckCase{"window:set_size", "mini", CallOrigin::local,
                                "Command window:set_size not allowed by ACL"},
                      CheckCase{"tray:new", "main", CallOrigin::local,
                                "Command tray:new not allowed by ACL"},
                      // Label patterns match exactly; a third window gets nothing.
                      CheckCase{"window:minimize", "Main", CallOrigin::local,
                                "Command window:minimize not allowed by ACL"},
                      CheckCase{"window:minimize", "other", CallOrigin::local,
                                "Command window:minimize not allowed by ACL"},
                      // A foreign page may call nothing, not even the program's commands.
                      CheckCase{"window:minimize", "main", CallOrigin::remote,
                                "Command window:minimize not allowed by ACL"},
                      CheckCase{"get_storage_data", "main", CallOrigin::remote,
                                "Command get_storage_data not allowed by ACL"},
                      // The program's own commands from its own pages pass unchecked, even
                      // names that nothing handles (the table refuses those later).
                      CheckCase{"get_storage_data", "mini", CallOrigin::local, nullptr},
                      CheckCase{"no_such_command", "main", CallOrigin::local, nullptr},
                      // The channel collection call needs no grant.
                      CheckCase{"channel:fetch", "main", CallOrigin::local, nullptr}));

// A denial for the same command and window overrides the grant: "main" stays allowed and only
// "mini" is refused.
TEST(PermissionCheck, DenialsWinOverGrants) {
    PermissionTable table = small_table();
    table.denials["window:minimize"].push_back(CommandGrant{CallOrigin::local, {"mini"}, {}});
    EXPECT_TRUE(check_permission(table, "window:minimize", {"main", "", CallOrigin::local}));
    EXPECT_FALSE(check_permission(table, "window:minimize", {"mini", "", CallOrigin::local}));
}

// The grant lists no windows, only the webview "panel", so matching the webview label alone is
// enough.
TEST(PermissionCheck, WebviewLabelAloneCanMatch) {
    PermissionTable table;
    table.grants["window:title"].push_back(CommandGrant{CallOrigin::local, {}, {"panel"}});
    EXPECT_TRUE(check_permission(table, "window:title", {"elsewhere", "panel", CallOrigin::local}));
    // A window labelled "panel" does not match, because webview patterns are compared with the
    // webview label only.
    EXPECT_FALSE(check_permission(table, "window:title", {"panel", "other", CallOrigin::local}));
}

// With the flag set, get_storage_data is refused from "main". The suite allows it when the flag is
// off, and small_table has no grant for it.
TEST(PermissionCheck, OwnCommandsAreCheckedWhenTheTableAsks) {
    PermissionTable table = small_table();
    table.checks_own_commands = true;
    auto refused = check_permission(table, "get_storage_data", {"main", "", CallOrigin::local});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Command get_storage_data not allowed by ACL");
}

// Only the part after the colon is named. A name without a colon is kept whole, with its case and
// its trailing space.
TEST(PermissionCheck, NotFoundNamesTheOperationPart) {
    EXPECT_EQ(command_not_found("window:teleport").message, "Command teleport not found");
    EXPECT_EQ(command_not_found("Get_storage_data").message, "Command Get_storage_data not found");
    EXPECT_EQ(command_not_found("get_storage_data ").message,
              "Command get_storage_data  not found");
}

}  // namespace
}  // namespace quillmet::shell
