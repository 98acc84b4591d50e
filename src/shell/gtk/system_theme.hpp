#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillmet::shell::gtk {

enum class ColorScheme { light, dark };

std::string_view color_scheme_name(ColorScheme scheme);  // "light" / "dark"

// The desktop's light or dark preference. Where a desktop portal answers, its
// `org.freedesktop.appearance color-scheme` decides (read once, then followed
// through `SettingChanged`), and GtkSettings' `gtk-application-prefer-dark-theme`
// is set from it so that WebKit's `prefers-color-scheme` agrees; without a
// portal (or with "no preference") GtkSettings decide: the prefer-dark flag,
// or a theme whose name says dark. All bus traffic is asynchronous.
class SystemTheme {
  public:
    enum class PortalStart { allowed, not_allowed };
    using Listener = std::function<void(ColorScheme)>;

    static constexpr std::string_view desktop_portal = "org.freedesktop.portal.Desktop";

    // `not_allowed` asks only a portal that already runs, so the bus does not
    // start one; tests also name a portal of their own.
    explicit SystemTheme(PortalStart portal_start = PortalStart::allowed,
                         std::string_view portal_name = desktop_portal);
    ~SystemTheme();
    SystemTheme(const SystemTheme&) = delete;
    SystemTheme& operator=(const SystemTheme&) = delete;

    ColorScheme current() const;

    // Called on the main thread after every change of `current()`.
    std::size_t subscribe(Listener listener);
    void unsubscribe(std::size_t id);

    struct State;

  private:
    std::shared_ptr<State> m_state;
};

}  // namespace quillmet::shell::gtk
