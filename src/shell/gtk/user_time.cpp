#include "shell/gtk/user_time.hpp"

#include <gdk/gdkx.h>

namespace quillmet::shell::gtk {
namespace {

// Only the main thread shows windows, so the scope needs no lock.
std::uint32_t scope_time = GDK_CURRENT_TIME;

// X times are milliseconds that wrap around; the later of two is the one
// less than half the range ahead.
bool later_than(std::uint32_t time, std::uint32_t other) {
    return static_cast<std::int32_t>(time - other) > 0;
}

}  // namespace

std::uint32_t user_action_time(GtkWidget* widget, std::uint32_t event_time) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    if (!display || !GDK_IS_X11_DISPLAY(display)) return GDK_CURRENT_TIME;
    std::uint32_t time = event_time;
    if (time == GDK_CURRENT_TIME) time = scope_time;
    if (time == GDK_CURRENT_TIME) time = gtk_get_current_event_time();
    // The server's time is asked of one of the program's own windows.
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window) return time;
    const std::uint32_t now = gdk_x11_get_server_time(window);
    if (time == GDK_CURRENT_TIME || later_than(time, now)) return now;
    return time;
}

void show_for_user(GtkWindow* window) {
    GtkWidget* widget = GTK_WIDGET(window);
    if (gtk_widget_get_visible(widget)) return;
    const std::uint32_t time = user_action_time(widget);
    // GTK keeps a user time set before the map unless its own last input
    // time is later.
    if (GdkWindow* native = gtk_widget_get_window(widget);
        native && time != GDK_CURRENT_TIME && GDK_IS_X11_WINDOW(native)) {
        gdk_x11_window_set_user_time(native, time);
    }
    gtk_widget_show(widget);
}

void present_for_user(GtkWindow* window, std::uint32_t event_time) {
    gtk_window_present_with_time(window, user_action_time(GTK_WIDGET(window), event_time));
}

UserActionScope::UserActionScope(std::uint32_t event_time) : m_outer(scope_time) {
    scope_time = event_time;
}

UserActionScope::~UserActionScope() { scope_time = m_outer; }

}  // namespace quillmet::shell::gtk
