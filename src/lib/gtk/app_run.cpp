#include "lib/gtk/app_run.hpp"

#include <string_view>

#include "config/app_config.hpp"
#include "lib/gtk/program_wiring.hpp"
#include "shell/asset_table.hpp"
#include "shell/desktop.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/embedded_icon.hpp"
#include "shell/permissions.hpp"

namespace quillmet {
namespace {

shell::DesktopOptions read_options([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    shell::DesktopOptions options;
    options.fatal_dialog = true;
#ifdef QUILLMET_AUTOMATION
    // Only the test build reads its command line: WebDriver starts it with
    // `--automation`. The program users run has no options at all.
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]) == "--automation") options.automation = true;
    }
#endif
    return options;
}

// Every built-in operation passes the permission table; the calling page is
// always the application's own, since the bridge refuses any other first.
shell::PermissionCheck permission_check(const shell::AppContext& context) {
    return [&context](std::string_view window_label, std::string_view operation) {
        return shell::check_permission(
            context.permissions, operation,
            shell::CallSource{window_label, window_label, shell::CallOrigin::local});
    };
}

}  // namespace

int run(int argc, char** argv) {
    const shell::DesktopOptions options = read_options(argc, argv);

    // Built on the main thread: nothing in it needs a larger stack.
    const shell::AppContext context = config::build_app_context(
        shell::PageAssetTable(shell::embedded_page_assets()),
        shell::WindowIcon{shell::embedded_window_icon(), shell::embedded_small_icons()});

    shell::DesktopHooks hooks = gtk::program_hooks(context);
    hooks.permissions = permission_check(context);
    return shell::run_desktop(context, std::move(hooks), options);
}

}  // namespace quillmet
