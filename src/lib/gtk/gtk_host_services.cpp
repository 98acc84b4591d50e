/*
 * Carries out the program's window operations on the GTK desktop's windows. attach builds one
 * Watched record for each labelled window and hands it to watch_window; most operations then look
 * that record up by label through require, fail with a text naming the window when it is absent or
 * already destroyed, and otherwise call GTK on it. Geometry crosses in physical pixels and is
 * converted with the window's scale factor, and each record keeps what GTK does not: the position
 * at hiding and a pending maximize. Close requests run later from the idle loop and are dropped
 * once this object has been destroyed.
 */
#include "lib/gtk/gtk_host_services.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "lib/gtk/title_clock.hpp"
#include "lib/gtk/window_geometry.hpp"
#include "lib/gtk/window_watch.hpp"
#include "shell/gtk/desktop_shell.hpp"
#include "shell/gtk/user_time.hpp"

namespace quillmet::gtk {
namespace {

using Watched = GtkHostServices::Watched;
using shell::gtk::present_for_user;
using shell::gtk::show_for_user;

// The failure text for a label with no live window, shared by require, start_dragging and
// request_close.
std::string missing_window_text(std::string_view label) {
    return "No existe la ventana " + std::string(label);
}

// One posted close. The weak flag expires once the services object is gone, and only then may the
// shell pointer no longer be trusted, so it is checked before the pointer is used.
struct PostedClose {
    std::weak_ptr<bool> alive;
    DesktopShell* shell = nullptr;
    std::string label;
};

// Always returns G_SOURCE_REMOVE, so it runs at most once; the destroy notify given to
// g_idle_add_full frees the record either way. The window is looked up again by label, since it
// may have been destroyed after the request was posted.
gboolean on_posted_close(gpointer data) {
    auto* posted = static_cast<PostedClose*>(data);
    if (posted->alive.expired()) return G_SOURCE_REMOVE;
    GtkWindow* window = posted->shell->window(posted->label);
    if (!window) return G_SOURCE_REMOVE;
    // GTK only sends the close request of a realized window; a hidden window
    // may never have been.
    gtk_widget_realize(GTK_WIDGET(window));
    gtk_window_close(window);
    return G_SOURCE_REMOVE;
}

}  // namespace

// The records are handed to stop_watching here, in the body, before the list holding them is
// destroyed. m_alive is released after the body, which expires every PostedClose's weak flag.
GtkHostServices::~GtkHostServices() {
    *m_alive = false;
    for (Watched& watched : m_windows) stop_watching(watched);
}

// Labels that already have a live record are skipped, so a second attach only adds new windows.
// std::list keeps each record at a fixed address, so the reference given to watch_window stays
// valid as more are appended.
void GtkHostServices::attach(DesktopShell& shell, WindowEventSink sink) {
    m_shell = &shell;
    m_sink = std::move(sink);
    for (std::string_view label : shell.window_labels()) {
        GtkWindow* window = shell.window(label);
        if (!window || find(label)) continue;
        Watched& watched = m_windows.emplace_back();
        watched.owner = this;
        watched.window = window;
        watched.label = std::string(label);
        watch_window(watched, shell.view(label));
    }
}

// Before attach the sink is empty and events are dropped.
void GtkHostServices::report(Watched& watched, const WindowEvent& event) {
    if (m_sink) m_sink(watched.label, event);
}

// The first record with the label decides. A record whose window GTK destroyed stays in the list
// but counts as missing.
GtkHostServices::Watched* GtkHostServices::find(std::string_view label) {
    for (Watched& watched : m_windows) {
        if (watched.label == label) return watched.window ? &watched : nullptr;
    }
    return nullptr;
}

const GtkHostServices::Watched* GtkHostServices::find(std::string_view label) const {
    for (const Watched& watched : m_windows) {
        if (watched.label == label) return watched.window ? &watched : nullptr;
    }
    return nullptr;
}

Result<GtkHostServices::Watched*> GtkHostServices::require(std::string_view label) {
    if (Watched* watched = find(label)) return watched;
    return fail(missing_window_text(label));
}

bool GtkHostServices::has_window(std::string_view label) const { return find(label) != nullptr; }

// A window shown for the first time has no saved position and is placed by GTK as usual.
Result<void> GtkHostServices::show(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) && (*watched)->hidden_position) {
        // Moving an unmapped window makes GTK ask for that position at map.
        gtk_window_move(window, (*watched)->hidden_position->first,
                        (*watched)->hidden_position->second);
    }
    show_for_user(window);
    return {};
}

// Only a mapped window has a real frame to save. Hiding an unmapped window keeps whatever position
// was saved earlier, for example one from set_position. The saved position is logical.
Result<void> GtkHostServices::hide(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    if (is_mapped(window)) {
        const GdkRectangle frame = outer_frame(**watched);
        (*watched)->hidden_position = std::pair{frame.x, frame.y};
    }
    gtk_widget_hide(GTK_WIDGET(window));
    return {};
}

Result<void> GtkHostServices::minimize(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    gtk_window_iconify((*watched)->window);
    return {};
}

Result<void> GtkHostServices::unminimize(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    gtk_window_deiconify((*watched)->window);
    return {};
}

Result<void> GtkHostServices::focus(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    // Maps (if need be), raises and gives the keyboard focus.
    present_for_user((*watched)->window);
    return {};
}

Result<void> GtkHostServices::maximize(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    gtk_window_maximize((*watched)->window);
    (*watched)->maximize_asked = true;
    return {};
}

Result<void> GtkHostServices::unmaximize(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    gtk_window_unmaximize((*watched)->window);
    (*watched)->maximize_asked = false;
    return {};
}

// maximize() sets the pending answer to true. While the window manager still reports false, true
// is returned. Once it reports true, the pending value is cleared and GTK's answer is used from
// then on.
Result<bool> GtkHostServices::is_maximized(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    const bool reported = gtk_window_is_maximized((*watched)->window);
    auto& asked = (*watched)->maximize_asked;
    if (asked && *asked == reported) asked.reset();
    return asked.value_or(reported);
}

// Read afresh from the GDK window state each time; no pending value is kept for minimizing.
Result<bool> GtkHostServices::is_minimized(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    return (window_state((*watched)->window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkHostServices::is_visible(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET((*watched)->window)));
}

Result<void> GtkHostServices::set_title(std::string_view label, std::string_view title) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    // The counting clock is stopped first, so its next tick cannot overwrite the fixed title.
    stop_counting_title(**watched);
    show_title((*watched)->window, title);
    return {};
}

Result<void> GtkHostServices::set_counting_title(std::string_view label,
                                                 const CountingTitle& title) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    // Any earlier clock is stopped before the new title replaces it, so a window has at most one
    // title timeout (title_source) due.
    stop_counting_title(**watched);
    (*watched)->counting_title = title;
    advance_counting_title(**watched);
    return {};
}

Result<WindowPosition> GtkHostServices::outer_position(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    // For example, a frame at logical x 100 on a window of scale 2 is reported as physical 200.
    const int scale = scale_of((*watched)->window);
    const GdkRectangle frame = outer_frame(**watched);
    return WindowPosition{to_physical(frame.x, scale), to_physical(frame.y, scale)};
}

Result<WindowSize> GtkHostServices::outer_size(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    const int scale = scale_of((*watched)->window);
    const GdkRectangle frame = outer_frame(**watched);
    return WindowSize{to_physical_extent(frame.width, scale),
                      to_physical_extent(frame.height, scale)};
}

Result<void> GtkHostServices::set_position(std::string_view label, WindowPosition position) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    const int scale = scale_of(window);
    const int x = to_logical(position.x, scale);
    const int y = to_logical(position.y, scale);
    // With the default gravity GTK places the frame's top-left corner.
    gtk_window_move(window, x, y);
    // GTK forgets the position of an unmapped window at map, so show() applies it again from here.
    if (!is_mapped(window)) (*watched)->hidden_position = std::pair{x, y};
    return {};
}

Result<void> GtkHostServices::set_size(std::string_view label, WindowSize size) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    const int scale = scale_of(window);
    // The size asked for includes the frame, but GTK sizes the window inside it. For example, a
    // width of 800 physical at scale 2 is 400 logical, minus a 20-pixel frame margin, so 380 is
    // asked of GTK. The floor of 1 keeps sizes smaller than the margins from reaching GTK as zero
    // or negative.
    const FrameMargins margins = frame_margins(window);
    // GTK sizes the window inside the frame.
    gtk_window_resize(window, std::max(1, to_logical_extent(size.width, scale) - margins.width),
                      std::max(1, to_logical_extent(size.height, scale) - margins.height));
    return {};
}

Result<void> GtkHostServices::set_minimum_size(std::string_view label, WindowSize size) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    const int scale = scale_of(window);
    GdkGeometry geometry{};
    geometry.min_width = to_logical_extent(size.width, scale);
    geometry.min_height = to_logical_extent(size.height, scale);
    // The hints apply to the window itself (null widget), and only the minimum fields are read
    // because of GDK_HINT_MIN_SIZE.
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    return {};
}

Result<void> GtkHostServices::start_dragging(std::string_view label) {
    // The window's record itself is not needed, only proof that a live window has this label.
    if (!m_shell || !has_window(label)) return fail(missing_window_text(label));
    return m_shell->start_dragging(label);
}

Result<void> GtkHostServices::request_close(std::string_view label) {
    if (!m_shell || !has_window(label)) return fail(missing_window_text(label));
    // Posted: the command answers first, and the request then takes the same
    // road as a close from the window manager.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_posted_close,
                    new PostedClose{m_alive, m_shell, std::string(label)},
                    [](gpointer data) { delete static_cast<PostedClose*>(data); });
    // The label is copied into the posted record, since the view may not outlive this call.
    return {};
}

Result<std::vector<MonitorInfo>> GtkHostServices::monitors(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET((*watched)->window));
    if (!display) return fail("No hay pantalla para la ventana " + std::string(label));
    std::vector<MonitorInfo> found;
    const int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, index);
        if (!monitor) continue;
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        // The work area is converted with the monitor's own scale, at least 1, not the window's. A
        // monitor with no model name is named by its 1-based position, for example "Monitor 2".
        const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
        const char* model = gdk_monitor_get_model(monitor);
        found.push_back(MonitorInfo{
            model && *model ? std::string(model) : "Monitor " + std::to_string(index + 1),
            WorkArea{to_physical(area.x, scale), to_physical(area.y, scale),
                     to_physical_extent(area.width, scale), to_physical_extent(area.height, scale)},
            static_cast<double>(scale)});
    }
    return found;
}

// Does nothing before attach.
void GtkHostServices::exit_app(int exit_code) {
    if (m_shell) m_shell->exit(exit_code);
}

Result<void> GtkHostServices::emit_to_all(std::string_view event, const nlohmann::json& payload) {
    if (!m_shell) return fail("El escritorio aún no está listo");
    m_shell->emit(event, payload);
    return {};
}

// Goes through the shell's retained emit rather than the plain one used by emit_to_all.
Result<void> GtkHostServices::emit_state_to_all(std::string_view event,
                                                const nlohmann::json& payload) {
    if (!m_shell) return fail("El escritorio aún no está listo");
    m_shell->emit_retained(event, payload);
    return {};
}

}  // namespace quillmet::gtk
