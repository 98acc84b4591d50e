/*
 * Supplies the program's fixed shell configuration as constant tables and hands them out through
 * accessor functions. build_app_context gathers the identity, the two window definitions, the page
 * names, the autostart entry and the notification sender into one AppContext. It adds the caller's
 * asset table and icon, a permission table from build_permission_table and a pointer to the shell
 * texts. The main window label given there must match a label in the window table.
 */
#include "config/app_config.hpp"

#include <array>
#include <utility>

#include "config/app_version.hpp"
#include "config/permissions.hpp"
#include "config/shell_texts.hpp"

namespace quillmet::config {
namespace {

using shell::AppContext;
using shell::AppIdentity;
using shell::AutostartEntry;
using shell::Colour;
using shell::NotificationSender;
using shell::PageInterface;
using shell::Size;
using shell::WindowDefinition;
using shell::WindowIcon;

// The version string and its three numbers all come from app_version.hpp, so they are changed
// together there and cannot drift apart here.
constexpr AppIdentity identity{
    .product_name = "Quillmet",
    .version = app_version,
    .version_major = version_major,
    .version_minor = version_minor,
    .version_patch = version_patch,
    .identifier = "app.quillmet.Quillmet",
    .description = "Quillmet - Temporizadores y productividad",
    .executable_name = "quillmet",
    .authors = "El equipo de Quillmet",
};

// The main window starts shown and focused on an opaque background. The mini window starts hidden
// and transparent with no background colour, stays on top and out of the taskbar, and is flagged
// hidden_when_main_presented. The array's order is the creation order the header promises.
constexpr std::array<WindowDefinition, 2> windows{{
    {
        .label = "main",
        .title = "Quillmet",
        .page = "index.html",
        .size = {1100, 720},
        .minimum_size = std::nullopt,
        .centred = true,
        .decorated = false,
        .visible = true,
        .focused = true,
        .transparent = false,
        .background = Colour{9, 13, 22, 255},
        .always_on_top = false,
        .skip_taskbar = false,
        .resizable = true,
        .hidden_when_main_presented = false,
    },
    {
        .label = "mini",
        .title = "Quillmet Mini",
        .page = "index.html",
        .size = {320, 190},
        .minimum_size = Size{260, 150},
        .centred = true,
        .decorated = false,
        .visible = false,
        .focused = false,
        .transparent = true,
        .background = std::nullopt,
        .always_on_top = true,
        .skip_taskbar = true,
        .resizable = true,
        .hidden_when_main_presented = true,
    },
}};

// The names the page uses (renderer/host/): its scheme, the message handler
// it posts to, the function it takes events through and the globals it reads
// before its first script.
constexpr PageInterface page{
    .scheme = "quillmet",
    .message_handler = "quillmet",
    .event_function = "__quillmetEvent",
    .window_label_global = "__QUILLMET_WINDOW_LABEL__",
    .composited_global = "__QUILLMET_SCREEN_COMPOSITED__",
    .software_rendering_global = "__QUILLMET_SOFTWARE_RENDERING__",
};

// Entries already written to users' sessions carry these values; the file
// name in particular must stay, or enabling it again would leave the old one.
constexpr AutostartEntry autostart{
    .file_name = "app.quillmet.Quillmet.desktop",
    .name = "Quillmet",
    // The menu entry's comment (resources/app.quillmet.Quillmet.desktop).
    .comment = "Temporizadores y registro del tiempo de trabajo",
    .icon = "app.quillmet.Quillmet",
};

// The icon and desktop entry reuse the application identifier, the same name the autostart entry
// uses for its icon.
constexpr NotificationSender notifications{
    .app_name = "Quillmet",
    .app_icon = "app.quillmet.Quillmet",
    .desktop_entry = "app.quillmet.Quillmet",
};

}  // namespace

// Returns a reference to a namespace-scope constant, so it stays valid for the whole run.
const shell::AppIdentity& app_identity() { return identity; }

// Fixed at compile time by whether QUILLMET_INSTALLED is defined, with no runtime check.
Distribution distribution() {
#ifdef QUILLMET_INSTALLED
    return Distribution::installed;
#else
    return Distribution::portable;
#endif
}

// A view over the static array, valid for the program's life, main first and then mini.
std::span<const shell::WindowDefinition> window_definitions() { return windows; }

// The asset table is moved in. A new permission table is built on every call, while the identity,
// windows and page values refer to the constants above.
shell::AppContext build_app_context(shell::PageAssetTable assets, shell::WindowIcon icon) {
    // main_window must name one of the labels in the window table, here the first definition. The
    // texts pointer refers to a static object, so the context never outlives it.
    return AppContext{
        .identity = identity,
        .windows = windows,
        .main_window = "main",
        .assets = std::move(assets),
        .permissions = build_permission_table(),
        .icon = icon,
        .start_address = start_address,
        .page = page,
        .autostart = autostart,
        .notifications = notifications,
        .texts = &shell_texts(),
    };
}

}  // namespace quillmet::config
