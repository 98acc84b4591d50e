/*
 * Serves the page's `window:` operations on the GTK window that made each call, and sends window
 * events back through the send_event hook. The module's State holds the system theme, the hooks
 * and a list of WatchedWindow records. A window is attached the first time any operation uses it,
 * or through attach_window. Attaching connects configure, window-state and destroy handlers that
 * point into that list. Size changes become `window:resized` in device pixels, and theme changes
 * become `window:theme-changed` for every watched window. A fullscreen request that must wait is
 * answered by the matching state event, its timeout, or the window's destruction, whichever comes
 * first.
 */
#include "shell/gtk/window_module.hpp"
#include "shell/shell_texts.hpp"

#include <list>
#include <memory>
#include <vector>

#include "shell/gtk/announcer.hpp"
#include "shell/gtk/module_handles.hpp"
#include "shell/permissions.hpp"
#include "shell/popup_list_style.hpp"

namespace quillmet::shell::gtk {
namespace {

using nlohmann::json;

// One set_fullscreen call waiting for the window to reach `target`. `timeout` is the GLib source
// id of its deadline.
struct PendingFullscreen {
    bool target = false;
    ModuleReply reply;
    guint timeout = 0;
};

}  // namespace

// One window that the module watches.
struct WatchedWindow {
    WindowModule::State* owner = nullptr;
    GtkWindow* window = nullptr;
    std::string label;
    // Device-pixel size of the last `window:resized` event. It stays -1 until the first configure
    // event, so that event always sends, and on_window_state can tell whether a size is known.
    int last_width = -1;
    int last_height = -1;
    // Handler ids are kept so the module's destructor can disconnect them from a window that
    // outlives it.
    gulong configure_handler = 0;
    gulong state_handler = 0;
    gulong destroy_handler = 0;
    // A std::list, so entries keep their addresses: each deadline's data points at one entry.
    std::list<PendingFullscreen> pending;
};

struct WindowModule::State {
    SystemTheme& theme;
    Hooks hooks;
    std::size_t theme_listener = 0;
    // A std::list, because signal handlers and deadlines hold pointers to its elements, and adding
    // a window must not move the others.
    std::list<WatchedWindow> windows;
    // The style of the web engine's drop-down lists, on the whole screen:
    // both windows' lists are the toolkit's popups of this process.
    GObjectPtr<GtkCssProvider> popup_list_provider;

    State(SystemTheme& system_theme, Hooks module_hooks)
        : theme(system_theme), hooks(std::move(module_hooks)) {}

    // An event is dropped when no send_event hook is set. An exception from the hook is swallowed,
    // so callers inside GTK handlers never see it.
    void send(const WatchedWindow& watched, std::string_view event, const json& payload) {
        if (!hooks.send_event) return;
        try {
            hooks.send_event(watched.label, event, payload);
        } catch (...) {
            // An event that cannot be delivered is lost; the window goes on.
        }
    }

    WatchedWindow* find(GtkWindow* window) {
        for (auto& watched : windows) {
            if (watched.window == window) return &watched;
        }
        return nullptr;
    }
};

namespace {

using State = WindowModule::State;

int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

json size_json(int width, int height) { return json{{"width", width}, {"height", height}}; }

json position_json(int x, int y) { return json{{"x", x}, {"y", y}}; }

// A window that is not realised has no GdkWindow and reads as having no state bits. Every state
// test on it is then false.
GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

// Geometry and work area are multiplied by the monitor's integer scale, giving device pixels.
// Example: a 1920x1080 geometry at scale 2 is reported as 3840x2160. A monitor with no model name
// is called `Monitor N`, counting from 1.
json monitor_json(GdkMonitor* monitor, int index) {
    GdkRectangle geometry;
    GdkRectangle work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return json{
        {"name", model && *model ? json(model) : json("Monitor " + std::to_string(index + 1))},
        {"position", position_json(geometry.x * scale, geometry.y * scale)},
        {"size", size_json(geometry.width * scale, geometry.height * scale)},
        {"workArea",
         {{"position", position_json(work_area.x * scale, work_area.y * scale)},
          {"size", size_json(work_area.width * scale, work_area.height * scale)}}},
        {"scaleFactor", static_cast<double>(scale)},
    };
}

// Falls back to 0 when the monitor is not among the display's.
int monitor_index(GdkDisplay* display, GdkMonitor* monitor) {
    const int count = gdk_display_get_n_monitors(display);
    for (int index = 0; index < count; ++index) {
        if (gdk_display_get_monitor(display, index) == monitor) return index;
    }
    return 0;
}

json optional_monitor_json(GdkDisplay* display, GdkMonitor* monitor) {
    // Answers JSON null when there is no monitor.
    if (!monitor) return nullptr;
    return monitor_json(monitor, monitor_index(display, monitor));
}

// Every waiting request whose target matches the new state is answered, in any order. Requests for
// the other state keep waiting. Removing the deadline also frees its TimeoutData through the
// destroy notify. The reply is moved out and its entry erased before it is answered, so the list
// no longer holds it while the reply runs.
void settle_fullscreen(WatchedWindow& watched, bool now_fullscreen) {
    for (auto it = watched.pending.begin(); it != watched.pending.end();) {
        if (it->target == now_fullscreen) {
            if (it->timeout) g_source_remove(it->timeout);
            ModuleReply reply = std::move(it->reply);
            it = watched.pending.erase(it);
            reply.value(nullptr);
        } else {
            ++it;
        }
    }
}

// Sizes are scaled to device pixels. An event is sent only when the size changes, so a move alone
// sends nothing. Example: a 800x600 configure at scale 2 sends 1600x1200 once; a later move at the
// same size sends nothing.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    try {
        auto* watched = static_cast<WatchedWindow*>(data);
        const int scale = gtk_widget_get_scale_factor(widget);
        const int width = event->width * scale;
        const int height = event->height * scale;
        if (width != watched->last_width || height != watched->last_height) {
            watched->last_width = width;
            watched->last_height = height;
            watched->owner->send(*watched, "window:resized", size_json(width, height));
        }
    } catch (...) {
        // Nothing may escape into GTK's event dispatch.
    }
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    try {
        auto* watched = static_cast<WatchedWindow*>(data);
        // Only a change of the fullscreen bit matters here. Changes such as maximising settle
        // nothing and send no extra resize.
        if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
            settle_fullscreen(*watched,
                              (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
            // The window manager may resize before it reports the new state;
            // a page that asks again on every resize then read the old one.
            // One more resize event, sent now, lets it read the state as it is.
            if (watched->last_width >= 0) {
                watched->owner->send(*watched, "window:resized",
                                     size_json(watched->last_width, watched->last_height));
            }
        }
    } catch (...) {
    }
    return FALSE;
}

// Every waiting fullscreen reply loses its deadline and fails with the window-closed text. Then
// the record leaves the list. attach never adds a second record for one window, so the first match
// is the only one.
void on_destroy(GtkWidget* widget, gpointer data) {
    auto* state = static_cast<State*>(data);
    for (auto it = state->windows.begin(); it != state->windows.end(); ++it) {
        if (GTK_WIDGET(it->window) != widget) continue;
        for (auto& pending : it->pending) {
            if (pending.timeout) g_source_remove(pending.timeout);
            pending.reply.error(std::string(shell_texts().fullscreen_window_closed));
        }
        state->windows.erase(it);
        return;
    }
}

// Lives apart from its PendingFullscreen and is freed by delete_timeout_data when the source goes,
// whether it fired or was removed.
struct TimeoutData {
    WatchedWindow* watched;
    PendingFullscreen* pending;
};

// Finds its entry by address in its window's list and fails it with the timed-out text. Returning
// G_SOURCE_REMOVE makes the deadline fire at most once.
gboolean on_fullscreen_timeout(gpointer data) {
    auto* timeout = static_cast<TimeoutData*>(data);
    auto& list = timeout->watched->pending;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (&*it != timeout->pending) continue;
        ModuleReply reply = std::move(it->reply);
        list.erase(it);
        reply.error(std::string(shell_texts().fullscreen_timed_out));
        break;
    }
    return G_SOURCE_REMOVE;
}

void delete_timeout_data(gpointer data) { delete static_cast<TimeoutData*>(data); }

// A window that is already known only takes the new label. Calling this on every operation
// therefore costs a search and never connects handlers twice.
WatchedWindow& attach(State& state, GtkWindow* window, std::string label) {
    if (auto* existing = state.find(window)) {
        existing->label = std::move(label);
        return *existing;
    }
    auto& watched = state.windows.emplace_back();
    watched.owner = &state;
    watched.window = window;
    watched.label = std::move(label);
    watched.configure_handler =
        g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &watched);
    watched.state_handler =
        g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), &watched);
    watched.destroy_handler = g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &state);
    return watched;
}

// Example: key `fullscreen`, command `window:set_fullscreen` and reason `expected a boolean` give
// "invalid args `fullscreen` for command `window:set_fullscreen`: expected a boolean".
std::unexpected<Error> invalid(std::string_view command, std::string_view key,
                               std::string_view reason) {
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                "`: " + std::string(reason));
}

// Fails when args is not an object, lacks the key, or holds a non-boolean there. A number such as
// 1 is refused rather than read as true.
Result<bool> read_flag(const json& args, std::string_view command, std::string_view key) {
    if (!args.is_object() || !args.contains(key)) {
        return invalid(command, key, "missing field `" + std::string(key) + "`");
    }
    const json& value = args.at(std::string(key));
    if (!value.is_boolean()) return invalid(command, key, "expected a boolean");
    return value.get<bool>();
}

// Accepts any JSON number strictly between -1e9 and 1e9 and truncates it toward zero. A NaN fails
// the test, because both comparisons are false. Example: 12.9 gives 12, -0.5 gives 0, and 2e9 is
// refused.
Result<int> read_number(const json& args, std::string_view command, std::string_view key) {
    if (!args.is_object() || !args.contains(key)) {
        return invalid(command, key, "missing field `" + std::string(key) + "`");
    }
    const json& value = args.at(std::string(key));
    if (!value.is_number()) return invalid(command, key, "expected a number");
    const double number = value.get<double>();
    if (!(number > -1e9 && number < 1e9)) return invalid(command, key, "number out of range");
    return static_cast<int>(number);
}

// The provider is made and added to the screen only on the first call. Later calls reload it,
// which replaces the earlier sheet, so every window's drop-down lists follow the latest style.
void set_popup_style(State& state, ModuleCall& call, const json& args) {
    auto style = read_popup_list_style(args, "window:set_popup_style");
    if (!style) {
        call.reply.error(style.error().message);
        return;
    }
    GdkScreen* screen = gdk_screen_get_default();
    if (!state.popup_list_provider) {
        state.popup_list_provider.reset(gtk_css_provider_new());
        // Over the desktop's theme, under the user's own style sheet.
        gtk_style_context_add_provider_for_screen(
            screen, GTK_STYLE_PROVIDER(state.popup_list_provider.get()),
            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    const std::string css = popup_list_css(*style);
    gtk_css_provider_load_from_data(state.popup_list_provider.get(), css.c_str(),
                                    static_cast<gssize>(css.size()), nullptr);
    call.reply.value(nullptr);
}

void set_fullscreen(State& state, ModuleCall& call, const json& args) {
    auto target = read_flag(args, "window:set_fullscreen", "fullscreen");
    if (!target) {
        call.reply.error(target.error().message);
        return;
    }
    GtkWindow* window = call.window;
    // Read before the request, so `current == *target` means the call asks for the state the
    // window already has.
    const bool current = (window_state(window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (*target) {
        gtk_window_fullscreen(window);
    } else {
        gtk_window_unfullscreen(window);
    }
    // A window that is not on screen takes the state when it is mapped, and
    // one already in the state gets no state event: both answer now.
    if (!gtk_widget_get_mapped(GTK_WIDGET(window)) || current == *target) {
        call.reply.value(nullptr);
        return;
    }
    // Attaching here makes sure the window-state handler exists to settle this reply.
    WatchedWindow& watched = attach(state, window, call.label);
    auto& pending = watched.pending.emplace_back();
    pending.target = *target;
    pending.reply = std::move(call.reply);
    // The deadline owns its TimeoutData through the destroy notify. The pointer to `pending` stays
    // valid because list elements never move.
    pending.timeout = g_timeout_add_full(G_PRIORITY_DEFAULT, WindowModule::state_change_timeout_ms,
                                         on_fullscreen_timeout, new TimeoutData{&watched, &pending},
                                         delete_timeout_data);
}

// Starts a move at the pointer's current root position, as if the primary button had been pressed
// there. Fails with a text when the window is not realised or its display has no pointer.
Result<void> start_dragging_from_pointer(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk_window) return fail(std::string(shell_texts().window_not_on_screen));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return fail(std::string(shell_texts().no_pointer_to_move));
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
    return {};
}

struct GdkEventFree {
    void operator()(GdkEvent* event) const {
        if (event) gdk_event_free(event);
    }
};
using GdkEventPtr = std::unique_ptr<GdkEvent, GdkEventFree>;

// The web engine works out what is under the pointer (the tooltip it shows,
// the hovered element) only when the pointer moves: a page that changes
// under a resting pointer keeps the tooltip of a control that is gone,
// covered or changed. A motion event at the pointer's place, handed to the
// view, makes the engine look again, as a move of no distance would. Nothing
// happens unless the pointer is over the view itself: within its bounds is
// not enough, since another program's window may cover them, and under
// XWayland the position an X client reads is where the pointer last was over
// an X window, however far it has gone since over native ones. A motion
// there would show a tooltip over whatever the user now works in.
void refresh_hover(GtkWindow* window) {
    GtkWidget* view = web_view_of(window);
    if (!view || !gtk_widget_get_mapped(view)) return;
    GdkWindow* target = gtk_widget_get_window(view);
    GdkSeat* seat = target ? gdk_display_get_default_seat(gdk_window_get_display(target)) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
    if (!under || gdk_window_get_toplevel(under) != gdk_window_get_toplevel(target)) return;
    double x = 0;
    double y = 0;
    GdkModifierType mask{};
    gdk_window_get_device_position_double(target, pointer, &x, &y, &mask);
    // The position is relative to the view's own window, so the pointer must lie inside it.
    // Example: x = -3, or x equal to the window's width, ends the refresh.
    if (x < 0 || y < 0 || x >= gdk_window_get_width(target) || y >= gdk_window_get_height(target)) {
        return;
    }
    double root_x = 0;
    double root_y = 0;
    gdk_device_get_position_double(pointer, nullptr, &root_x, &root_y);

    GdkEventPtr event(gdk_event_new(GDK_MOTION_NOTIFY));
    GdkEventMotion& motion = event->motion;
    motion.window = GDK_WINDOW(g_object_ref(target));  // freed with the event
    motion.send_event = TRUE;
    motion.time = GDK_CURRENT_TIME;
    motion.x = x;
    motion.y = y;
    motion.x_root = root_x;
    motion.y_root = root_y;
    motion.state = mask;
    gdk_event_set_device(event.get(), pointer);
    gdk_event_set_source_device(event.get(), pointer);
    // The event goes straight to the view widget rather than into the event queue.
    gtk_widget_event(view, event.get());
}

// Flips on the toolkit's own maximised state, with no check of resizability.
void toggle_maximize(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

}  // namespace

// The listener captures the raw State pointer. The destructor unsubscribes it before the state can
// go. Each theme change sends the scheme's name to every watched window.
WindowModule::WindowModule(SystemTheme& theme, Hooks hooks)
    : m_state(std::make_shared<State>(theme, std::move(hooks))) {
    State* state = m_state.get();
    m_state->theme_listener = theme.subscribe([state](ColorScheme scheme) {
        for (const auto& watched : state->windows) {
            state->send(watched, "window:theme-changed", std::string(color_scheme_name(scheme)));
        }
    });
}

// Handlers are disconnected and deadlines removed, so no GTK callback runs later with a pointer
// into this state.
WindowModule::~WindowModule() {
    m_state->theme.unsubscribe(m_state->theme_listener);
    if (m_state->popup_list_provider) {
        if (GdkScreen* screen = gdk_screen_get_default()) {
            gtk_style_context_remove_provider_for_screen(
                screen, GTK_STYLE_PROVIDER(m_state->popup_list_provider.get()));
        }
    }
    for (auto& watched : m_state->windows) {
        g_signal_handler_disconnect(watched.window, watched.configure_handler);
        g_signal_handler_disconnect(watched.window, watched.state_handler);
        g_signal_handler_disconnect(watched.window, watched.destroy_handler);
        for (auto& pending : watched.pending) {
            if (pending.timeout) g_source_remove(pending.timeout);
        }
    }
}

void WindowModule::attach_window(GtkWindow* window, std::string label) {
    attach(*m_state, window, std::move(label));
}

// Every operation first attaches the calling window, so even a query starts watching its resize,
// state and destruction and refreshes its label. Sizes and positions are multiplied by the
// window's integer scale into device pixels. An unknown operation fails with the command-not-found
// message for `window:<operation>`.
void WindowModule::handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) {
    answer_guarded(call, [&] {
        const std::string command = "window:" + std::string(operation);
        GtkWindow* window = call.window;
        if (!window) {
            call.reply.error(std::string(shell_texts().call_window_missing));
            return;
        }
        attach(*m_state, window, call.label);
        const GdkWindowState state = window_state(window);
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
        const int scale = scale_of(window);
        auto& reply = call.reply;

        if (operation == "is_fullscreen") {
            reply.value((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        } else if (operation == "set_fullscreen") {
            set_fullscreen(*m_state, call, args);
        } else if (operation == "set_popup_style") {
            set_popup_style(*m_state, call, args);
        } else if (operation == "refresh_hover") {
            refresh_hover(window);
            reply.value(nullptr);
        } else if (operation == "is_maximized") {
            reply.value(static_cast<bool>(gtk_window_is_maximized(window)));
        } else if (operation == "is_minimized") {
            reply.value((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
        } else if (operation == "is_visible") {
            reply.value(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window))));
        } else if (operation == "is_focused") {
            reply.value(static_cast<bool>(gtk_window_has_toplevel_focus(window)));
        } else if (operation == "is_decorated") {
            reply.value(static_cast<bool>(gtk_window_get_decorated(window)));
        } else if (operation == "is_resizable" || operation == "is_maximizable") {
            reply.value(static_cast<bool>(gtk_window_get_resizable(window)));
        } else if (operation == "is_minimizable") {
            reply.value(true);
        } else if (operation == "is_closable") {
            reply.value(static_cast<bool>(gtk_window_get_deletable(window)));
        } else if (operation == "is_enabled") {
            reply.value(static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(window))));
        } else if (operation == "is_always_on_top") {
            reply.value((state & GDK_WINDOW_STATE_ABOVE) != 0);
        } else if (operation == "inner_size") {
            int width = 0;
            int height = 0;
            gtk_window_get_size(window, &width, &height);
            reply.value(size_json(width * scale, height * scale));
        } else if (operation == "outer_size" || operation == "outer_position") {
            GdkRectangle frame{};
            if (gdk_window) {
                gdk_window_get_frame_extents(gdk_window, &frame);
            } else {
                gtk_window_get_position(window, &frame.x, &frame.y);
                gtk_window_get_size(window, &frame.width, &frame.height);
            }
            reply.value(operation == "outer_size"
                            ? size_json(frame.width * scale, frame.height * scale)
                            : position_json(frame.x * scale, frame.y * scale));
        } else if (operation == "inner_position") {
            int x = 0;
            int y = 0;
            // The client area's origin on screen, or the window's position while it is not
            // realised.
            if (gdk_window) {
                gdk_window_get_origin(gdk_window, &x, &y);
            } else {
                gtk_window_get_position(window, &x, &y);
            }
            reply.value(position_json(x * scale, y * scale));
        } else if (operation == "scale_factor") {
            reply.value(static_cast<double>(scale));
        } else if (operation == "theme") {
            reply.value(std::string(color_scheme_name(m_state->theme.current())));
        } else if (operation == "title") {
            const char* title = gtk_window_get_title(window);
            reply.value(title ? title : "");
        } else if (operation == "current_monitor") {
            GdkMonitor* monitor =
                gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr;
            reply.value(optional_monitor_json(display, monitor));
        } else if (operation == "primary_monitor") {
            // Displays without a primary output (Xvfb, many single-screen
            // setups) count their first monitor as primary.
            GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
            if (!monitor && gdk_display_get_n_monitors(display) > 0) {
                monitor = gdk_display_get_monitor(display, 0);
            }
            reply.value(optional_monitor_json(display, monitor));
        } else if (operation == "available_monitors") {
            json monitors = json::array();
            const int count = gdk_display_get_n_monitors(display);
            for (int index = 0; index < count; ++index) {
                monitors.push_back(monitor_json(gdk_display_get_monitor(display, index), index));
            }
            reply.value(std::move(monitors));
        } else if (operation == "monitor_from_point") {
            // The point is in device pixels, and each monitor's rectangle is scaled by that
            // monitor's own factor. The first monitor holding the point wins; left and top edges
            // count, right and bottom do not. Example: at scale 2, a monitor at (1920, 0) sized
            // 1920x1080 covers x from 3840 to 7679. No match answers null.
            auto x = read_number(args, command, "x");
            auto y = read_number(args, command, "y");
            if (!x || !y) {
                reply.error((!x ? x.error() : y.error()).message);
                return;
            }
            json found = nullptr;
            const int count = gdk_display_get_n_monitors(display);
            for (int index = 0; index < count; ++index) {
                GdkMonitor* monitor = gdk_display_get_monitor(display, index);
                GdkRectangle geometry;
                gdk_monitor_get_geometry(monitor, &geometry);
                const int monitor_scale = gdk_monitor_get_scale_factor(monitor);
                const int left = geometry.x * monitor_scale;
                const int top = geometry.y * monitor_scale;
                if (*x >= left && *x < left + geometry.width * monitor_scale && *y >= top &&
                    *y < top + geometry.height * monitor_scale) {
                    found = monitor_json(monitor, index);
                    break;
                }
            }
            reply.value(std::move(found));
        } else if (operation == "cursor_position") {
            GdkSeat* seat = gdk_display_get_default_seat(display);
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            if (!pointer) {
                reply.error(std::string(shell_texts().no_pointer));
                return;
            }
            int x = 0;
            int y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            // Scaled by the calling window's factor, not by that of the monitor under the pointer.
            reply.value(position_json(x * scale, y * scale));
        } else if (operation == "get_all_windows") {
            json labels = json::array();
            // Only windows attached so far are listed, in the order they were first attached.
            for (const auto& watched : m_state->windows) labels.push_back(watched.label);
            reply.value(std::move(labels));
        } else if (operation == "activity_name" || operation == "scene_identifier") {
            // Mobile notions; a desktop window has neither.
            reply.value(nullptr);
        } else if (operation == "close") {
            // Goes through the window's close request, where the host decides.
            gtk_window_close(window);
            reply.value(nullptr);
        } else if (operation == "minimize") {
            gtk_window_iconify(window);
            reply.value(nullptr);
        } else if (operation == "toggle_maximize") {
            toggle_maximize(window);
            reply.value(nullptr);
        } else if (operation == "internal_toggle_maximize") {
            if (gtk_window_get_resizable(window)) toggle_maximize(window);
            reply.value(nullptr);
        } else if (operation == "set_title") {
            // Takes `value` when present and otherwise `title`. Either way, the error names
            // `value`.
            const char* key = args.is_object() && args.contains("value") ? "value" : "title";
            if (!args.is_object() || !args.contains(key) || !args.at(key).is_string()) {
                reply.error(invalid(command, "value", "expected a string").error().message);
                return;
            }
            gtk_window_set_title(window, args.at(key).get_ref<const std::string&>().c_str());
            reply.value(nullptr);
        } else if (operation == "start_dragging") {
            // A start_dragging hook, when one is set, replaces the pointer-based move for the
            // call's label.
            auto started = m_state->hooks.start_dragging ? m_state->hooks.start_dragging(call.label)
                                                         : start_dragging_from_pointer(window);
            if (started) {
                reply.value(nullptr);
            } else {
                reply.error(started.error().message);
            }
        } else {
            reply.error(command_not_found(command).message);
        }
    });
}

}  // namespace quillmet::shell::gtk
