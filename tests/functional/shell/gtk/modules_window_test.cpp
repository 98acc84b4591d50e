// The window module on a real window under openbox, and the system theme
// against a test desktop portal on the session bus.

#include "functional/shell/gtk/modules_support.hpp"
#include "shell/gtk/system_theme.hpp"
#include "shell/gtk/window_module.hpp"

#include <X11/Xlib.h>

namespace quillmet::modules_test {
namespace {

using nlohmann::json;
using shell::gtk::ColorScheme;
using shell::gtk::SystemTheme;
using shell::gtk::WindowModule;

// One event the window module sent through its hook: the target window's label, the event name and
// its JSON payload.
struct SentEvent {
    std::string label;
    std::string event;
    json payload;
};

// Introspection data for the part of the portal Settings interface in use: Read (two strings in, a
// variant out) and the SettingChanged signal. TestPortal registers interfaces[0] of it.
constexpr const char* portal_xml = R"xml(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)xml";

// A name of its own: the desktop's portal may already run on the test bus.
constexpr const char* test_portal_name = "org.quillmet.test.Portal";

// The desktop portal's settings as far as the colour scheme goes.
class TestPortal {
  public:
    // Opens its own connection, registers the object at the portal path, and only then owns the
    // name and waits. Once it is built, calls to test_portal_name reach on_call.
    explicit TestPortal(guint32 color_scheme) : m_color_scheme(color_scheme) {
        m_connection = open_peer_connection();
        m_node = g_dbus_node_info_new_for_xml(portal_xml, nullptr);
        static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
        m_registration = g_dbus_connection_register_object(
            m_connection, "/org/freedesktop/portal/desktop", m_node->interfaces[0], &vtable, this,
            nullptr, nullptr);
        m_name = own_name_and_wait(m_connection, test_portal_name);
    }
    // Undoes construction in reverse order. The flush sends any queued messages before the
    // connection is dropped.
    ~TestPortal() {
        g_bus_unown_name(m_name);
        g_dbus_connection_unregister_object(m_connection, m_registration);
        g_dbus_node_info_unref(m_node);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }

    // Stores the value first, so later Read calls agree with the signal. A null destination
    // broadcasts the signal, and the flush sends it now rather than on a later loop turn.
    void change(guint32 color_scheme) {
        m_color_scheme = color_scheme;
        g_dbus_connection_emit_signal(
            m_connection, nullptr, "/org/freedesktop/portal/desktop",
            "org.freedesktop.portal.Settings", "SettingChanged",
            g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                          g_variant_new_uint32(color_scheme)),
            nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }

  private:
    // Answers every method call on the object with the stored value, whatever the method or its
    // arguments. data is the TestPortal given at registration.
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
        auto* portal = static_cast<TestPortal*>(data);
        // Wrapped twice, as the portal's Read does.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(v)", g_variant_new_variant(
                                                 g_variant_new_uint32(portal->m_color_scheme))));
    }

    // The test sets 1 and expects dark, sets 2 and expects light, and sets 0 for "no preference".
    guint32 m_color_scheme;
    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    guint m_registration = 0;
    guint m_name = 0;
};

// Reads the GtkSettings flag, which the test expects SystemTheme to set while the scheme is dark.
bool prefers_dark_setting() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark != FALSE;
}

// Each test gets a SystemTheme bound to the test portal's name and a WindowModule whose event hook
// appends to sent (its second hook is null).
class WindowModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gtk();
        theme =
            std::make_unique<SystemTheme>(SystemTheme::PortalStart::not_allowed, test_portal_name);
        module = std::make_unique<WindowModule>(
            *theme,
            WindowModule::Hooks{
                [this](std::string_view label, std::string_view event, const json& payload) {
                    sent.push_back({std::string(label), std::string(event), payload});
                },
                nullptr});
        window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(window, "Ventana de prueba");
        gtk_window_set_default_size(window, 640, 400);
        // Attached before it is shown, so the first resize is already reported through the hook.
        module->attach_window(window, "main");
        gtk_widget_show_all(GTK_WIDGET(window));
        // Waits for a window:resized event at the default size, 640×400. This shows the window
        // manager has placed the window and that events reach sent.
        ASSERT_TRUE(run_until([&] { return resized_to(640, 400); }));
    }
    // The window goes first, then the module, then the theme that the module was built on.
    void TearDown() override {
        if (window) gtk_widget_destroy(GTK_WIDGET(window));
        module.reset();
        theme.reset();
    }

    Result<json> call(std::string_view operation, const json& args = json::object()) {
        return call_and_wait(*module, window, operation, args);
    }

    // Scans every event sent so far. Any earlier window:resized with exactly this size counts, not
    // only the latest one.
    bool resized_to(int width, int height) const {
        for (const auto& event : sent) {
            if (event.event == "window:resized" &&
                event.payload == json{{"width", width}, {"height", height}}) {
                return true;
            }
        }
        return false;
    }

    // Payloads of window:theme-changed events, in the order they were sent.
    std::vector<json> theme_events() const {
        std::vector<json> result;
        for (const auto& event : sent) {
            if (event.event == "window:theme-changed") result.push_back(event.payload);
        }
        return result;
    }

    std::unique_ptr<SystemTheme> theme;
    std::unique_ptr<WindowModule> module;
    GtkWindow* window = nullptr;
    std::vector<SentEvent> sent;
};

TEST_F(WindowModuleTest, FullScreenAnswersOnceTheWindowManagerHasAppliedIt) {
    ASSERT_EQ(call("is_fullscreen").value(), false);
    ASSERT_EQ(call("set_fullscreen", json{{"fullscreen", true}}).value(), nullptr);
    // Answered after the change, so the state reads as set at once.
    EXPECT_EQ(call("is_fullscreen").value(), true);
    // 1920×1080 is the test screen's size, as the monitor query in the next test also expects.
    EXPECT_TRUE(run_until([&] { return resized_to(1920, 1080); }));
    EXPECT_EQ(call("inner_size").value(), (json{{"width", 1920}, {"height", 1080}}));

    // Asking for the state the window is in answers at once.
    EXPECT_EQ(call("set_fullscreen", json{{"fullscreen", true}}).value(), nullptr);

    ASSERT_EQ(call("set_fullscreen", json{{"fullscreen", false}}).value(), nullptr);
    EXPECT_EQ(call("is_fullscreen").value(), false);
    // Leaving full screen, the window manager restores the size over time, so inner_size is
    // polled. Each poll is a full module call.
    EXPECT_TRUE(run_until([&] {
        return call("inner_size").value() == json{{"width", 640}, {"height", 400}};
    }));

    // A missing fullscreen and a non-boolean one are refused with the same message prefix.
    for (const json& args : {json::object(), json{{"fullscreen", "yes"}}}) {
        const auto refused = call("set_fullscreen", args);
        ASSERT_FALSE(refused.has_value());
        EXPECT_TRUE(refused.error().message.starts_with(
            "invalid args `fullscreen` for command `window:set_fullscreen`"))
            << refused.error().message;
    }
}

TEST_F(WindowModuleTest, QueriesDescribeTheCallingWindowAndTheScreen) {
    EXPECT_EQ(call("title").value(), "Ventana de prueba");
    ASSERT_EQ(call("set_title", json{{"value", "Quillmet - 24:59"}}).value(), nullptr);
    EXPECT_EQ(call("title").value(), "Quillmet - 24:59");
    EXPECT_EQ(call("is_visible").value(), true);
    EXPECT_EQ(call("is_decorated").value(), true);
    EXPECT_EQ(call("is_resizable").value(), true);
    EXPECT_EQ(call("is_maximized").value(), false);
    EXPECT_EQ(call("is_minimized").value(), false);
    EXPECT_EQ(call("scale_factor").value(), 1.0);
    // Only "main" was attached, so it is the one label listed.
    EXPECT_EQ(call("get_all_windows").value(), json::array({"main"}));

    // The monitor's name depends on the display, so it is read back from the module. The rest is
    // fixed by the test screen: one 1920×1080 monitor at the origin, whose work area is the whole
    // screen.
    const json screen = {
        {"name", call("available_monitors").value().at(0).at("name")},
        {"position", {{"x", 0}, {"y", 0}}},
        {"size", {{"width", 1920}, {"height", 1080}}},
        {"workArea",
         {{"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1920}, {"height", 1080}}}}},
        {"scaleFactor", 1.0},
    };
    EXPECT_EQ(call("available_monitors").value(), json::array({screen}));
    EXPECT_EQ(call("current_monitor").value(), screen);
    EXPECT_EQ(call("primary_monitor").value(), screen);
    EXPECT_EQ(call("monitor_from_point", json{{"x", 100}, {"y", 100}}).value(), screen);
    // x = -5 lies left of the only monitor, so no monitor matches and the answer is null.
    EXPECT_EQ(call("monitor_from_point", json{{"x", -5}, {"y", 100}}).value(), nullptr);
    EXPECT_FALSE(call("monitor_from_point", json{{"x", "a"}, {"y", 1}}).has_value());

    const json inner = call("inner_position").value();
    const json outer = call("outer_position").value();
    const json outer_size = call("outer_size").value();
    // openbox draws a frame around the window: the outer box holds the inner one.
    EXPECT_LE(outer.at("x").get<int>(), inner.at("x").get<int>());
    EXPECT_LE(outer.at("y").get<int>(), inner.at("y").get<int>());
    EXPECT_GE(outer_size.at("width").get<int>(), 640);
    EXPECT_GE(outer_size.at("height").get<int>(), 400);
    EXPECT_TRUE(call("cursor_position").value().contains("x"));
    EXPECT_EQ(call("hide").error().message, "Command hide not found");
}

TEST_F(WindowModuleTest, ActionsChangeTheCallingWindow) {
    // toggle_maximize, then internal_toggle_maximize, each flips the state. The window manager
    // applies it later, so the state is polled.
    ASSERT_EQ(call("toggle_maximize").value(), nullptr);
    EXPECT_TRUE(run_until([&] { return call("is_maximized").value() == true; }));
    ASSERT_EQ(call("internal_toggle_maximize").value(), nullptr);
    EXPECT_TRUE(run_until([&] { return call("is_maximized").value() == false; }));
    ASSERT_EQ(call("minimize").value(), nullptr);
    EXPECT_TRUE(run_until([&] { return call("is_minimized").value() == true; }));

    // `close` is a close request: the window's own handler decides.
    bool asked_to_close = false;
    // Returning TRUE stops the default destroy, so the window stays for TearDown. The flag shows
    // that the close request reached the handler.
    g_signal_connect(window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         *static_cast<bool*>(data) = true;
                         return TRUE;  // refused, as the host does for the main window
                     }),
                     &asked_to_close);
    ASSERT_EQ(call("close").value(), nullptr);
    EXPECT_TRUE(run_until([&] { return asked_to_close; }));
}

// The motions the page's view is handed by `refresh_hover` (not the X
// server's own, which carry no send_event mark).
struct HandedMotions {
    int count = 0;
    double x = -1;
    double y = -1;
};

// Counts only events with send_event set, and keeps the last coordinates. FALSE lets other
// handlers still see the event.
gboolean on_view_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* seen = static_cast<HandedMotions*>(data);
    if (event->send_event) {
        ++seen->count;
        seen->x = event->x;
        seen->y = event->y;
    }
    return FALSE;
}

TEST_F(WindowModuleTest, RefreshHoverHandsTheViewAMotionWhereThePointerRests) {
    // The window's one child, with a window of its own, as the web view is.
    GtkWidget* view = gtk_event_box_new();
    // An event box gets motion-notify only once its motion mask is added.
    gtk_widget_add_events(view, GDK_POINTER_MOTION_MASK);
    HandedMotions seen;
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_view_motion), &seen);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show(view);
    // Waits until the view is mapped and wider than 300 px. The point (120, 45) is then inside it,
    // while left + 700 is past the 640 px window.
    ASSERT_TRUE(run_until([&] {
        return gtk_widget_get_mapped(view) &&
               gdk_window_get_width(gtk_widget_get_window(view)) > 300;
    }));

    GdkWindow* view_window = gtk_widget_get_window(view);
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    int left = 0;
    int top = 0;
    // The view's root coordinates, so the pointer targets below are offsets into the view.
    gdk_window_get_origin(view_window, &left, &top);
    // Warps the pointer and waits until the device reports the new position, so refresh_hover sees
    // the pointer settled.
    const auto pointer_at = [&](int x, int y) {
        gdk_device_warp(pointer, gdk_screen_get_default(), x, y);
        return run_until([&] {
            int now_x = 0;
            int now_y = 0;
            gdk_device_get_position(pointer, nullptr, &now_x, &now_y);
            return now_x == x && now_y == y;
        });
    };

    // Off the view: the engine has nothing to look at.
    ASSERT_TRUE(pointer_at(left + 700, top + 200));
    ASSERT_EQ(call("refresh_hover").value(), nullptr);
    EXPECT_EQ(seen.count, 0);

    ASSERT_TRUE(pointer_at(left + 120, top + 45));
    ASSERT_EQ(call("refresh_hover").value(), nullptr);
    // Exactly one motion was handed, at view-relative (120, 45).
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.x, 120);
    EXPECT_EQ(seen.y, 45);

    // Another program's window over the view where the pointer rests: the
    // pointer is within the view's bounds but over that window, and a
    // tooltip of the hidden page would float above it.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window cover =
        XCreateWindow(other, DefaultRootWindow(other), left + 20, top + 10, 300, 100, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(other, cover);
    // XSync makes the server apply the map before refresh_hover is called.
    XSync(other, False);
    ASSERT_EQ(call("refresh_hover").value(), nullptr);
    EXPECT_EQ(seen.count, 1);

    XUnmapWindow(other, cover);
    XSync(other, False);
    ASSERT_EQ(call("refresh_hover").value(), nullptr);
    // Once the cover is unmapped, the pointer is over the view again and a second motion is
    // handed.
    EXPECT_EQ(seen.count, 2);
    XDestroyWindow(other, cover);
    XCloseDisplay(other);
}

TEST_F(WindowModuleTest, TheThemeFollowsThePortalAndSetsGtkSettings) {
    const ColorScheme before = theme->current();
    gchar* original_theme_name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &original_theme_name, nullptr);
    {
        TestPortal portal(1);
        // A theme that starts after the portal reads it once.
        module.reset();
        theme =
            std::make_unique<SystemTheme>(SystemTheme::PortalStart::not_allowed, test_portal_name);
        module = std::make_unique<WindowModule>(
            *theme,
            WindowModule::Hooks{
                [this](std::string_view label, std::string_view event, const json& payload) {
                    sent.push_back({std::string(label), std::string(event), payload});
                },
                nullptr});
        module->attach_window(window, "main");
        // Cleared after attach, so only events from the portal's value remain.
        sent.clear();
        ASSERT_TRUE(run_until([&] { return theme->current() == ColorScheme::dark; }));
        EXPECT_TRUE(prefers_dark_setting());
        EXPECT_EQ(call("theme").value(), "dark");
        // A theme-changed event comes only when the scheme actually changes, so exactly one dark
        // event is expected if it was light before.
        if (before == ColorScheme::light) {
            EXPECT_EQ(theme_events(), std::vector<json>{"dark"});
        }

        portal.change(2);
        ASSERT_TRUE(run_until([&] { return theme->current() == ColorScheme::light; }));
        EXPECT_FALSE(prefers_dark_setting());
        EXPECT_EQ(theme_events().back(), "light");
        // The theme change is sent to the attached window, labelled "main".
        EXPECT_EQ(sent.back().label, "main");

        // "No preference": GtkSettings decide again; a dark theme name says dark.
        portal.change(0);
        // Gives the signal time to arrive. Under value 0, the GtkSettings theme name decides: a
        // dark name reads as dark at once, without a loop turn.
        run_for(std::chrono::milliseconds(100));
        g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita-dark", nullptr);
        EXPECT_EQ(theme->current(), ColorScheme::dark);
        EXPECT_EQ(theme_events().back(), "dark");
        g_object_set(gtk_settings_get_default(), "gtk-theme-name", original_theme_name, nullptr);
        EXPECT_EQ(theme->current(), before);
    }
    // The string from g_object_get is a copy owned here, freed once the original name has been
    // restored.
    g_free(original_theme_name);
}

}  // namespace
}  // namespace quillmet::modules_test
