#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <gio/gio.h>

#include "base/result.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {

// Global shortcuts through the desktop's GlobalShortcuts portal, the one way
// a Wayland session gives a program keys pressed in other windows. Each
// shortcut gets a portal session of its own, bound once, so letting one go
// is closing its session. Everything is asynchronous on the session bus;
// the answers come on the main loop.
class ShortcutPortal {
  public:
    static constexpr std::string_view desktop_portal = "org.freedesktop.portal.Desktop";

    struct Events {
        std::function<void(const std::string& id)> activated;
        std::function<void(const std::string& id)> deactivated;
    };

    // Tests name a portal of their own.
    explicit ShortcutPortal(Events events, std::string_view bus_name = desktop_portal);
    ~ShortcutPortal();
    ShortcutPortal(const ShortcutPortal&) = delete;
    ShortcutPortal& operator=(const ShortcutPortal&) = delete;

    // Whether the session's portal has the interface (asked once, then kept).
    void probe(std::function<void(bool offered)> listener);

    // Asks the portal for the shortcut `id` with its preferred trigger (in
    // the portal's form, "CTRL+ALT+space"); `done` hears whether the user and
    // the desktop granted it. A failure carries the portal's reason.
    void bind(const std::string& id, const std::string& description, const std::string& trigger,
              std::function<void(Result<void>)> done);
    void release(const std::string& id);
    void release_all();

    struct State;

  private:
    std::shared_ptr<State> m_state;
};

}  // namespace quillmet::shell::gtk
