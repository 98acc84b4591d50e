#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "shell/asset_table.hpp"
#include "shell/permissions.hpp"
#include "shell/shell_texts.hpp"

// What the shell is given to start a program: its identity, its windows, its
// page and permissions. The shell reads these values and knows none of them;
// the program fills them in (config/app_config.cpp).
namespace quillmet::shell {

// Who the program is. The identifier names the session-bus name, the data
// folders and the installed desktop entry; the program must never change it
// once users have data under it.
struct AppIdentity {
    std::string_view product_name;
    std::string_view version;
    int version_major = 0;
    int version_minor = 0;
    int version_patch = 0;
    std::string_view identifier;
    std::string_view description;
    std::string_view executable_name;
    std::string_view authors;
};

// An opaque colour as the window's background before the page paints.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Colour&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// One top-level window, created when the program starts. Sizes are logical
// pixels of the content area.
struct WindowDefinition {
    std::string_view label;
    std::string_view title;
    std::string_view page;  // a key of the page asset table, without the "/"
    Size size;
    std::optional<Size> minimum_size;
    bool centred = true;
    bool decorated = false;
    bool visible = true;
    bool focused = true;
    bool transparent = false;
    std::optional<Colour> background;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    // Hidden whenever the main window is presented (a compact stand-in for
    // the main window, which the main one replaces).
    bool hidden_when_main_presented = false;
};

// How the page and the shell reach each other. The page is served under the
// origin `<scheme>://localhost`; it posts its calls to the script message
// handler `message_handler`, and the shell delivers events by calling
// `window.<event_function>(name, payload)`. Before the page's first script
// runs, the shell sets three globals on `window`: the window's label, whether
// the desktop composites windows, and whether the page is drawn in software.
struct PageInterface {
    std::string_view scheme;
    std::string_view message_handler;
    std::string_view event_function;
    std::string_view window_label_global;
    std::string_view composited_global;
    std::string_view software_rendering_global;
};

// The session autostart entry: its file name under
// `$XDG_CONFIG_HOME/autostart/` and the name, comment and icon it shows.
struct AutostartEntry {
    std::string_view file_name;
    std::string_view name;
    std::string_view comment;
    std::string_view icon;
};

// How a desktop notification names its sender: the application name and
// icon of the Notify call, and the installed desktop entry it hints at.
struct NotificationSender {
    std::string_view app_name;
    std::string_view app_icon;
    std::string_view desktop_entry;
};

// The window icon as PNG bytes (decoded by the desktop layer), or empty: a
// missing or broken icon only leaves the windows without one. `small` holds
// the same icon drawn at smaller sizes, given to the desktop beside it.
struct WindowIcon {
    std::span<const unsigned char> png;
    std::span<const std::span<const unsigned char>> small;
};

// Everything the shell needs before the first window exists. Built once,
// never changed afterwards.
struct AppContext {
    AppIdentity identity;
    std::span<const WindowDefinition> windows;
    // The label of the window that stands for the program: a second launch
    // presents it, and closing it ends the program unless a hook decides.
    std::string_view main_window;
    shell::PageAssetTable assets;
    shell::PermissionTable permissions;
    WindowIcon icon;
    // The address every view loads first and after its web process ended.
    std::string_view start_address;
    PageInterface page;
    AutostartEntry autostart;
    NotificationSender notifications;
    // What the shell says, in the program's words; used from the shell's
    // creation on. Must outlive the shell.
    const ShellTexts* texts = nullptr;
};

}  // namespace quillmet::shell
