#include "shell/gtk/builtin_modules.hpp"

#include "shell/gtk/desktop_shell.hpp"

namespace quillmet::shell::gtk {

void install_builtin_modules(DesktopShell& shell) {
    // `event` is part of the bridge itself. Each further module adds one line:
    //   shell.bridge().register_module(std::make_unique<SomeModule>(...));
    (void)shell;
}

}  // namespace quillmet::shell::gtk
