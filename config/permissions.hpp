#pragma once

#include <span>
#include <string_view>

#include "shell/permissions.hpp"

namespace quillmet::config {

// The built-in operations that both windows' pages may call, named
// `<module>:<operation>`, in ascending byte order. The list holds every
// operation the pages use and a few more that no page calls yet.
std::span<const std::string_view> ui_grants();

// The window labels every grant names: the two windows the program defines.
std::span<const std::string_view> granted_window_labels();

// The permission table built from `ui_grants`: one local-origin grant per
// operation for the windows `main` and `mini`, no denials, and the program's
// own commands left unchecked.
shell::PermissionTable build_permission_table();

}  // namespace quillmet::config
