#include "lib/gtk/gtk_host_services.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "shell/gtk/desktop_shell.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::gtk {
namespace {

using shell::gtk::GCharPtr;

using Watched = GtkHostServices::Watched;

int scale_of(GtkWindow* window) {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// Logical to physical, held to the 32-bit ranges of the program's geometry.
std::int32_t to_physical(int logical, int scale) {
    const long long value = static_cast<long long>(logical) * scale;
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t to_physical_extent(int logical, int scale) {
    return static_cast<std::uint32_t>(std::max(0LL, static_cast<long long>(logical) * scale));
}

// Physical to logical: positions round down, so a window asked to stand at
// the edge of a work area does not land one pixel outside it; extents round
// up, so a window is never smaller than asked. GTK takes `int` values.
int to_logical(std::int32_t physical, int scale) {
    return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

int to_logical_extent(std::uint32_t physical, int scale) {
    const unsigned long long logical =
        (static_cast<unsigned long long>(physical) + static_cast<unsigned>(scale) - 1) /
        static_cast<unsigned>(scale);
    return static_cast<int>(
        std::clamp<unsigned long long>(logical, 1, std::numeric_limits<std::int32_t>::max() / 2));
}

bool is_mapped(GtkWindow* window) {
    return gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_widget_get_window(GTK_WIDGET(window));
}

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

// The outer frame in logical pixels: the window manager's frame extents
// while mapped; otherwise what GTK will ask for at the next map, with the
// position kept at hiding in place of the one GTK would choose anew.
GdkRectangle outer_frame(const Watched& watched) {
    GdkRectangle frame{};
    GtkWindow* window = watched.window;
    if (is_mapped(window)) {
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
        return frame;
    }
    gtk_window_get_position(window, &frame.x, &frame.y);
    if (watched.hidden_position) {
        frame.x = watched.hidden_position->first;
        frame.y = watched.hidden_position->second;
    }
    gtk_window_get_size(window, &frame.width, &frame.height);
    return frame;
}

// How far the window manager's frame reaches beyond the window itself, in
// logical pixels: left and top, and the extra width and height. Frameless
// windows have none, and are spared the round trips of asking.
struct FrameMargins {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

FrameMargins frame_margins(GtkWindow* window) {
    FrameMargins margins;
    if (!gtk_window_get_decorated(window) || !is_mapped(window)) return margins;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk_window, &frame);
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
    margins.left = std::max(0, origin_x - frame.x);
    margins.top = std::max(0, origin_y - frame.y);
    margins.width = std::max(0, frame.width - gdk_window_get_width(gdk_window));
    margins.height = std::max(0, frame.height - gdk_window_get_height(gdk_window));
    return margins;
}

template <typename Body>
void guarded(std::string_view what, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quillmet: %.*s: %s\n", static_cast<int>(what.size()), what.data(),
                     error.what());
    } catch (...) {
        std::fprintf(stderr, "Quillmet: %.*s\n", static_cast<int>(what.size()), what.data());
    }
}

// Reports a move or resize once per change: a restack or a repeated notice
// is neither.
void report_geometry(Watched& watched, WindowPosition position, WindowSize size) {
    const bool moved = watched.last_position != position;
    const bool resized = watched.last_size != size;
    watched.last_position = position;
    watched.last_size = size;
    if (!moved && !resized) return;
    watched.owner->report(
        watched,
        WindowEvent{resized ? WindowEventKind::resized : WindowEventKind::moved, position, size});
}

gboolean on_settle(gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    watched->settle_source = 0;
    guarded("al releer la posición de una ventana", [&] {
        if (!watched->window || !is_mapped(watched->window)) return;
        const int scale = scale_of(watched->window);
        const GdkRectangle frame = outer_frame(*watched);
        report_geometry(*watched,
                        WindowPosition{to_physical(frame.x, scale), to_physical(frame.y, scale)},
                        WindowSize{to_physical_extent(frame.width, scale),
                                   to_physical_extent(frame.height, scale)});
    });
    return G_SOURCE_REMOVE;
}

// A configure notice tells where the window stood when it was sent; a window
// manager may still move the frame afterwards without a notice that reaches
// the window (seen while it places a restored window), so the frame is read
// again once the notices have stopped, and a final place still gets saved.
void schedule_settle(Watched& watched) {
    constexpr guint settle_delay_ms = 250;
    if (watched.settle_source) g_source_remove(watched.settle_source);
    watched.settle_source = g_timeout_add(settle_delay_ms, on_settle, &watched);
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    guarded("al mover una ventana", [&] {
        GtkWindow* window = GTK_WINDOW(widget);
        const int scale = scale_of(window);
        // The event gives the window's own position on the root window; the
        // program works with the outer frame.
        const FrameMargins margins = frame_margins(window);
        const WindowPosition position{to_physical(event->x - margins.left, scale),
                                      to_physical(event->y - margins.top, scale)};
        const WindowSize size{to_physical_extent(event->width + margins.width, scale),
                              to_physical_extent(event->height + margins.height, scale)};
        report_geometry(*watched, position, size);
        schedule_settle(*watched);
    });
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) watched->maximize_asked.reset();
    return FALSE;
}

// GDK_WINDOW_STATE_FOCUSED stays set under some window managers; the focus
// events are what tells.
gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    guarded("al enfocar una ventana", [&] {
        watched->owner->report(*watched, WindowEvent{WindowEventKind::focused, {}, {}});
    });
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    guarded("al desenfocar una ventana", [&] {
        watched->owner->report(*watched, WindowEvent{WindowEventKind::unfocused, {}, {}});
    });
    return FALSE;
}

void cancel_settle(Watched& watched) {
    if (watched.settle_source) g_source_remove(watched.settle_source);
    watched.settle_source = 0;
}

void show_title(GtkWindow* window, std::string_view title) {
    // A title reaches X as UTF-8; a NUL inside would cut it short unseen.
    GCharPtr valid(g_utf8_make_valid(title.data(), static_cast<gssize>(title.size())));
    // Setting the same text again would still send it to the X server.
    const gchar* shown = gtk_window_get_title(window);
    if (shown && std::strcmp(shown, valid.get()) == 0) return;
    gtk_window_set_title(window, valid.get());
}

void stop_counting_title(Watched& watched) {
    if (watched.title_source) g_source_remove(watched.title_source);
    watched.title_source = 0;
    watched.counting_title.reset();
}

void advance_counting_title(Watched& watched);

gboolean on_title_clock(gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    watched->title_source = 0;
    guarded("al avanzar el reloj del título", [&] { advance_counting_title(*watched); });
    return G_SOURCE_REMOVE;
}

// Shows the clock as it reads now and wakes again just after its next change,
// read from the wall clock each time: a late wake-up (a busy loop, a machine
// that slept) shows the right time at once and drifts nothing.
void advance_counting_title(Watched& watched) {
    constexpr std::int64_t margin_ms = 5;
    if (!watched.window || !watched.counting_title) return;
    const std::int64_t now_ms = g_get_real_time() / 1000;
    show_title(watched.window, title_text_at(*watched.counting_title, now_ms));
    const auto wait = ms_until_next_change(*watched.counting_title, now_ms);
    if (!wait) return;
    watched.title_source =
        g_timeout_add(static_cast<guint>(*wait + margin_ms), on_title_clock, &watched);
}

// A page that loads anew (a reload, a web process that had to be started
// again) has a timer engine of its own that has not spoken yet: a clock the
// old page handed over stops where it stands until the new page sets a title.
void on_page_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) stop_counting_title(*static_cast<Watched*>(data));
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    cancel_settle(*watched);
    stop_counting_title(*watched);
    watched->window = nullptr;
    watched->handlers.clear();
    // The view goes with its window.
    watched->view = nullptr;
    watched->view_load_handler = 0;
}

std::string missing_window_text(std::string_view label) {
    return "No existe la ventana " + std::string(label);
}

struct PostedClose {
    std::weak_ptr<bool> alive;
    DesktopShell* shell = nullptr;
    std::string label;
};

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

GtkHostServices::~GtkHostServices() {
    *m_alive = false;
    for (Watched& watched : m_windows) {
        cancel_settle(watched);
        stop_counting_title(watched);
        if (!watched.window) continue;
        if (watched.view && watched.view_load_handler)
            g_signal_handler_disconnect(watched.view, watched.view_load_handler);
        for (gulong handler : watched.handlers)
            g_signal_handler_disconnect(watched.window, handler);
    }
}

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
        watched.handlers = {
            g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &watched),
            g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &watched),
            g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), &watched),
            g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), &watched),
            g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &watched),
        };
        if (WebKitWebView* view = shell.view(label)) {
            watched.view = GTK_WIDGET(view);
            watched.view_load_handler =
                g_signal_connect(view, "load-changed", G_CALLBACK(on_page_load), &watched);
        }
    }
}

void GtkHostServices::report(Watched& watched, const WindowEvent& event) {
    if (m_sink) m_sink(watched.label, event);
}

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

Result<void> GtkHostServices::show(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) && (*watched)->hidden_position) {
        // Moving an unmapped window makes GTK ask for that position at map.
        gtk_window_move(window, (*watched)->hidden_position->first,
                        (*watched)->hidden_position->second);
    }
    gtk_widget_show(GTK_WIDGET(window));
    return {};
}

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
    gtk_window_present((*watched)->window);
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

Result<bool> GtkHostServices::is_maximized(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    const bool reported = gtk_window_is_maximized((*watched)->window);
    auto& asked = (*watched)->maximize_asked;
    if (asked && *asked == reported) asked.reset();
    return asked.value_or(reported);
}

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
    stop_counting_title(**watched);
    show_title((*watched)->window, title);
    return {};
}

Result<void> GtkHostServices::set_counting_title(std::string_view label,
                                                 const CountingTitle& title) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    stop_counting_title(**watched);
    (*watched)->counting_title = title;
    advance_counting_title(**watched);
    return {};
}

Result<WindowPosition> GtkHostServices::outer_position(std::string_view label) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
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
    if (!is_mapped(window)) (*watched)->hidden_position = std::pair{x, y};
    return {};
}

Result<void> GtkHostServices::set_size(std::string_view label, WindowSize size) {
    auto watched = require(label);
    if (!watched) return std::unexpected(watched.error());
    GtkWindow* window = (*watched)->window;
    const int scale = scale_of(window);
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
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    return {};
}

Result<void> GtkHostServices::start_dragging(std::string_view label) {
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

void GtkHostServices::exit_app(int exit_code) {
    if (m_shell) m_shell->exit(exit_code);
}

Result<void> GtkHostServices::emit_to_all(std::string_view event, const nlohmann::json& payload) {
    if (!m_shell) return fail("El escritorio aún no está listo");
    m_shell->emit(event, payload);
    return {};
}

}  // namespace quillmet::gtk
