#pragma once

#include <string>
#include <string_view>

#include "shell/app_context.hpp"

namespace quillmet::shell {

// One argument of an `Exec` line, quoted as the Desktop Entry rules ask:
// always in double quotes, with `"`, `` ` ``, `$` and `\` escaped by a
// backslash inside them and `%` doubled (a lone `%` would start a field code).
// The result is the argument before the general string escaping.
std::string quote_exec_argument(std::string_view argument);

// The general escaping of a string value in a desktop file: backslash,
// newline, tab and carriage return as `\\`, `\n`, `\t`, `\r`, applied after
// the `Exec` quoting (so a literal backslash in a path ends up as four).
std::string escape_desktop_value(std::string_view value);

// The whole autostart entry that starts the program at `executable_path`
// (absolute), with no arguments, under the entry's name, comment and icon
// (each escaped as a desktop file value); `TryExec` names the same path, so a
// session skips the entry once that file is gone.
std::string autostart_entry_text(const AutostartEntry& entry, std::string_view executable_path);

// Whether an entry's text asks for the program to be started: not when its
// main group says `Hidden=true` or `X-GNOME-Autostart-enabled=false`.
bool autostart_entry_enabled(std::string_view entry_text);

}  // namespace quillmet::shell
