#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "shell/tray.hpp"

namespace quillmet::shell::gtk {

// The tray icon as a StatusNotifierItem that this process exports on the
// session bus itself (`org.kde.StatusNotifierItem-<pid>-1`, object
// `/StatusNotifierItem`, menu `/MenuBar` through libdbusmenu), registered with
// the session's `org.kde.StatusNotifierWatcher`. A primary click (`Activate`)
// and the menu entries are reported through the callbacks; the host's panel
// opens the menu on the secondary click by itself. The image is the default
// window icon, as pixmap data.
//
// Without a watcher the program runs without a tray and says so once on
// standard error; when a watcher appears later (a panel that starts or
// restarts) the item registers with it. The icon counts as shown while a
// watcher has accepted it and has a host that draws it (a watcher that does
// not say whether it has one is taken at its word); every change of that is
// reported, so whoever sends windows "to the tray" can tell whether anything
// would bring them back.
class TrayIcon final {
  public:
    struct Callbacks {
        // With the time of the panel's click (0 when it sent none).
        std::function<void(std::string_view entry_id, std::uint32_t event_time)> on_menu_entry;
        std::function<void(TrayIconEvent)> on_icon_event;
        // Called with the new value whenever `is_shown()` changes.
        std::function<void(bool shown)> on_shown_changed;
    };

    explicit TrayIcon(Callbacks callbacks);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Starts exporting; the bus work goes on asynchronously. Fails only when
    // called twice.
    Result<void> create_tray(const TrayModel& model);

    // The bus name the item is exported under.
    std::string bus_name() const;
    // Whether the current watcher has accepted the item.
    bool registered() const;
    // Whether a panel shows it: accepted, and the watcher has a host.
    bool is_shown() const;

    struct State;

  private:
    std::shared_ptr<State> m_state;
};

}  // namespace quillmet::shell::gtk
