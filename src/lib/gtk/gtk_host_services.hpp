#pragma once

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "lib/host_services.hpp"
#include "lib/window_control.hpp"

namespace quillmet::shell::gtk {
class DesktopShell;
}  // namespace quillmet::shell::gtk

namespace quillmet::gtk {

using shell::gtk::DesktopShell;

// The program's window services over the GTK desktop's windows.
//
// Geometry leaves and enters in physical pixels (GTK's logical pixels times
// the window's scale factor) and always means the outer frame. Under X11 the
// window manager applies moves, resizes and state changes after the call
// returns; the program's logic copes with queries that still report the old
// geometry, and a maximize asked for counts as maximized until the window
// manager answers, so bounds saved in between keep the normal size.
//
// GTK forgets the position of a window when it is hidden (the next map places
// it anew), so the position at hiding is kept and given back when the window
// is shown again; queries on a hidden window answer that position.
class GtkHostServices final : public HostServices {
  public:
    // Receives moves, resizes and focus changes of the watched windows.
    // Close requests reach the program through the shell's close hook.
    using WindowEventSink = std::function<void(std::string_view label, const WindowEvent&)>;

    GtkHostServices() = default;
    ~GtkHostServices() override;
    GtkHostServices(const GtkHostServices&) = delete;
    GtkHostServices& operator=(const GtkHostServices&) = delete;

    // Binds to the shell's windows (once they exist) and starts reporting
    // their events. Until then every window operation fails.
    void attach(DesktopShell& shell, WindowEventSink sink);

    bool has_window(std::string_view label) const override;

    Result<void> show(std::string_view label) override;
    Result<void> hide(std::string_view label) override;
    Result<void> minimize(std::string_view label) override;
    Result<void> unminimize(std::string_view label) override;
    Result<void> focus(std::string_view label) override;
    Result<void> maximize(std::string_view label) override;
    Result<void> unmaximize(std::string_view label) override;

    Result<bool> is_maximized(std::string_view label) override;
    Result<bool> is_minimized(std::string_view label) override;
    Result<bool> is_visible(std::string_view label) override;

    Result<void> set_title(std::string_view label, std::string_view title) override;
    Result<void> set_counting_title(std::string_view label, const CountingTitle& title) override;

    Result<WindowPosition> outer_position(std::string_view label) override;
    Result<WindowSize> outer_size(std::string_view label) override;
    Result<void> set_position(std::string_view label, WindowPosition position) override;
    Result<void> set_size(std::string_view label, WindowSize size) override;
    Result<void> set_minimum_size(std::string_view label, WindowSize size) override;

    Result<void> start_dragging(std::string_view label) override;
    Result<void> request_close(std::string_view label) override;
    Result<std::vector<MonitorInfo>> monitors(std::string_view label) override;

    void exit_app(int exit_code) override;
    Result<void> emit_to_all(std::string_view event, const nlohmann::json& payload) override;
    Result<void> emit_state_to_all(std::string_view event, const nlohmann::json& payload) override;

    // One watched window; public for the signal handlers only.
    struct Watched {
        GtkHostServices* owner = nullptr;
        GtkWindow* window = nullptr;  // null once GTK destroyed it
        std::string label;
        std::optional<WindowPosition> last_position;
        std::optional<WindowSize> last_size;
        // What was last asked of the maximized state, until the window
        // manager reports a change of it.
        std::optional<bool> maximize_asked;
        // Logical position to give back when a hidden window is shown.
        std::optional<std::pair<int, int>> hidden_position;
        std::vector<gulong> handlers;
        // The re-read of the frame shortly after the last configure notice,
        // 0 when none is due.
        guint settle_source = 0;
        // The title whose clock the host moves on, and the timeout of its
        // next change (0 when none is due).
        std::optional<CountingTitle> counting_title;
        guint title_source = 0;
        // The window's page, watched for new loads; null once GTK destroyed it.
        GtkWidget* view = nullptr;
        gulong view_load_handler = 0;
    };

    void report(Watched& watched, const WindowEvent& event);

  private:
    Watched* find(std::string_view label);
    const Watched* find(std::string_view label) const;
    Result<Watched*> require(std::string_view label);

    DesktopShell* m_shell = nullptr;
    WindowEventSink m_sink;
    std::list<Watched> m_windows;
    // Read by posted close requests, which may run after this object is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quillmet::gtk
