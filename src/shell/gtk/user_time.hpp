#pragma once

#include <cstdint>

#include <gtk/gtk.h>

namespace quillmet::shell::gtk {

// Window managers that prevent focus stealing (xfwm4, KWin, Mutter) give the
// focus to a window only for a user action newer than the last input the
// user gave elsewhere, and they learn its time from the window's user time
// and the time of its activation request. GTK's own default is the last
// input this program received, which is older than anything the user did in
// another window since, so a window brought back from the tray came up
// behind or unfocused. Every window the user asks to see is shown and
// presented with the time of the action that asked for it.

// The time of the user's action that the present call answers: the event's
// own where there is one (the given time, else the time of the call's scope,
// else the event GTK is dispatching), and otherwise the X server's time now,
// which no input given before it is newer than. A time later than the
// server's is from another clock and no window manager would take it; the
// server's replaces it. 0 (GDK_CURRENT_TIME) off X11.
std::uint32_t user_action_time(GtkWidget* widget, std::uint32_t event_time = 0);

// Shows a hidden window with the action's time as its user time, so the
// window manager maps it in front with the focus, as a new window the user
// opened.
void show_for_user(GtkWindow* window);

// Maps if need be, raises and gives the focus, at the action's time.
void present_for_user(GtkWindow* window, std::uint32_t event_time = 0);

// The time of a user action that reached the program in a way GTK does not
// see (a panel's click on the tray's menu, told over the bus): while it
// lives, the windows shown and presented take that time.
class UserActionScope {
  public:
    explicit UserActionScope(std::uint32_t event_time);
    ~UserActionScope();
    UserActionScope(const UserActionScope&) = delete;
    UserActionScope& operator=(const UserActionScope&) = delete;

  private:
    std::uint32_t m_outer;
};

}  // namespace quillmet::shell::gtk
