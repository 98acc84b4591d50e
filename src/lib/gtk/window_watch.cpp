#include "lib/gtk/window_watch.hpp"

#include "lib/gtk/callback_guard.hpp"
#include "lib/gtk/title_clock.hpp"
#include "lib/gtk/window_geometry.hpp"

namespace quillmet::gtk {
namespace {

using Watched = GtkHostServices::Watched;

// Reports a move or resize once per change: a restack or a repeated notice
// is neither.
enum class Reporting { on_change, always };

void report_geometry(Watched& watched, WindowPosition position, WindowSize size,
                     Reporting reporting = Reporting::on_change) {
    const bool moved = watched.last_position != position;
    const bool resized = watched.last_size != size;
    watched.last_position = position;
    watched.last_size = size;
    if (!moved && !resized && reporting == Reporting::on_change) return;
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
        // Reported even when it matches the last notice: the save that
        // followed that notice read the frame again, and while the window
        // manager is still at work GDK can answer that read with its own
        // fallback (the frame at 0,0). Saved once more now, a wrong record
        // does not outlive the move.
        report_geometry(*watched,
                        WindowPosition{to_physical(frame.x, scale), to_physical(frame.y, scale)},
                        WindowSize{to_physical_extent(frame.width, scale),
                                   to_physical_extent(frame.height, scale)},
                        Reporting::always);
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

}  // namespace

void watch_window(Watched& watched, WebKitWebView* view) {
    GtkWindow* window = watched.window;
    watched.handlers = {
        g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &watched),
        g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &watched),
        g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), &watched),
        g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), &watched),
        g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &watched),
    };
    if (view) {
        watched.view = GTK_WIDGET(view);
        watched.view_load_handler =
            g_signal_connect(view, "load-changed", G_CALLBACK(on_page_load), &watched);
    }
}

void stop_watching(Watched& watched) {
    cancel_settle(watched);
    stop_counting_title(watched);
    if (!watched.window) return;
    if (watched.view && watched.view_load_handler)
        g_signal_handler_disconnect(watched.view, watched.view_load_handler);
    for (gulong handler : watched.handlers) g_signal_handler_disconnect(watched.window, handler);
}

}  // namespace quillmet::gtk
