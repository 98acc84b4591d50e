#pragma once

namespace quillmet::shell::gtk {

class DesktopShell;

// Registers the shell's built-in modules (`<module>:<operation>`) on the
// shell's bridge. The one place that lists them: a new module is one
// `shell.bridge().register_module(...)` line in builtin_modules.cpp.
void install_builtin_modules(DesktopShell& shell);

}  // namespace quillmet::shell::gtk
