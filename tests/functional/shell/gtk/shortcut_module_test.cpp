// The global-shortcut module with real key grabs on the test display: key
// presses made with xdotool, and a second X client holding a key.

#include "functional/shell/gtk/modules_support.hpp"
#include "shell/gtk/global_shortcut_module.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>

// After the test framework: Xlib defines macros (None, Bool) it also uses.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quillmet::modules_test {
namespace {

using nlohmann::json;
using shell::gtk::GlobalShortcutModule;

struct SentEvent {
    std::string label;
    std::string event;
    json payload;
};

class ShortcutModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gtk();
        module = std::make_unique<GlobalShortcutModule>(
            [this](std::string_view label, std::string_view event, const json& payload) {
                auto& into = label == sentinel_label ? sentinel_events : sent;
                into.push_back({std::string(label), std::string(event), payload});
            });
    }

    // A key pressed after the keys under test: once its events are in, any
    // event the earlier keys caused has been delivered (X keeps the order).
    void settle() {
        if (!sentinel_registered) {
            ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+Shift+Z"}}},
                           std::string(sentinel_label))
                          .value(),
                      nullptr);
            sentinel_registered = true;
        }
        const std::size_t before = sentinel_events.size();
        ASSERT_EQ(run_program({"xdotool", "key", "ctrl+alt+shift+z"}), 0);
        ASSERT_TRUE(run_until([&] { return sentinel_events.size() >= before + 2; },
                              std::chrono::seconds(5)));
    }

    Result<json> call(std::string_view operation, const json& args, std::string label = "main") {
        CapturedReply reply;
        module->handle(operation, args, make_call(nullptr, std::move(label), reply));
        EXPECT_TRUE(reply.arrived()) << "the shortcut operations answer at once";
        return reply.arrived() ? *reply.answer : fail("no answer");
    }

    // Presses the keys with xdotool and waits until their events are in.
    void press(const std::string& keys) {
        ASSERT_EQ(run_program({"xdotool", "key", keys}), 0);
        settle();
    }

    std::vector<std::string> states() const {
        std::vector<std::string> result;
        for (const auto& event : sent) result.push_back(event.payload.value("state", ""));
        return result;
    }

    static constexpr std::string_view sentinel_label = "sentinel";
    std::vector<SentEvent> sent;
    std::vector<SentEvent> sentinel_events;
    bool sentinel_registered = false;
    std::unique_ptr<GlobalShortcutModule> module;
};

TEST_F(ShortcutModuleTest, EachPressGivesOnePressedAndOneReleasedToTheRegisteringView) {
    ASSERT_EQ(call("register", json{{"shortcuts", {"CommandOrControl+Alt+Space"}}}, "main").value(),
              nullptr);
    press("ctrl+alt+space");
    press("ctrl+alt+space");
    EXPECT_EQ(states(), (std::vector<std::string>{"Pressed", "Released", "Pressed", "Released"}));
    for (const auto& event : sent) {
        EXPECT_EQ(event.label, "main");
        EXPECT_EQ(event.event, "global-shortcut:event");
        // Exactly the text the page registered, not a normalised form.
        EXPECT_EQ(event.payload.at("shortcut"), "CommandOrControl+Alt+Space");
    }
    // Other keys and other modifiers are not the shortcut.
    press("ctrl+space");
    press("alt+space");
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(ShortcutModuleTest, HoldingTheKeyGivesOnePressWhateverAutoRepeatDoes) {
    ASSERT_EQ(call("register", json{{"shortcuts", {"Control+Shift+P"}}}).value(), nullptr);
    ASSERT_EQ(run_program({"xdotool", "keydown", "ctrl+shift+p"}), 0);
    // Longer than the server's auto-repeat delay, so repeats would come.
    run_for(std::chrono::milliseconds(900));
    ASSERT_EQ(run_program({"xdotool", "keyup", "p", "keyup", "shift", "keyup", "ctrl"}), 0);
    settle();
    EXPECT_EQ(states(), (std::vector<std::string>{"Pressed", "Released"}));
}

TEST_F(ShortcutModuleTest, AKeyHeldByAnotherProgramIsAFailedRegistration) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode f9 = XKeysymToKeycode(other, XK_F9);
    XGrabKey(other, f9, Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    const auto refused = call("register", json{{"shortcuts", {"Alt+F9"}}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message.find("otro programa"), std::string::npos)
        << refused.error().message;

    // Once the other program lets go, the same shortcut registers and fires.
    XUngrabKey(other, f9, Mod1Mask, DefaultRootWindow(other));
    XCloseDisplay(other);
    ASSERT_EQ(call("register", json{{"shortcuts", {"Alt+F9"}}}).value(), nullptr);
    press("alt+F9");
    EXPECT_EQ(states(), (std::vector<std::string>{"Pressed", "Released"}));
}

TEST_F(ShortcutModuleTest, RefusesTextsThatAreNoUsableShortcut) {
    ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+K"}}}).value(), nullptr);
    const std::pair<json, const char*> cases[] = {
        {json{{"shortcuts", {"Ctrl+Hyper"}}}, "no es una tecla conocida"},
        {json{{"shortcuts", {""}}}, "vacío"},
        // "+" is typed with Shift on the test keyboard (US layout).
        {json{{"shortcuts", {"Ctrl+Plus"}}}, "Mayúsculas"},
        {json{{"shortcuts", {"ctrl+alt+k"}}}, "ya está registrado"},
        {json{{"shortcuts", "Ctrl+K"}}, "invalid args `shortcuts`"},
        {json::object(), "invalid args `shortcuts`"},
    };
    for (const auto& [args, reason] : cases) {
        const auto answer = call("register", args);
        ASSERT_FALSE(answer.has_value()) << args.dump();
        EXPECT_NE(answer.error().message.find(reason), std::string::npos)
            << args.dump() << ": " << answer.error().message;
    }
    EXPECT_EQ(call("is_registered", json::object()).error().message,
              "Command is_registered not found");
}

// A real Wayland display (weston, headless) beside the test's X display, as
// under a Wayland session's XWayland; ended by its id.
class WaylandDisplay {
  public:
    WaylandDisplay() {
        const char* runtime = g_getenv("XDG_RUNTIME_DIR");
        m_name = "quillmet-test-" + std::to_string(getpid());
        m_socket = std::string(runtime ? runtime : "") + "/" + m_name;
        m_pid = start_program({"weston", "--backend=headless-backend.so", "--socket=" + m_name,
                               "--idle-time=0", "--log=/dev/null"});
    }
    ~WaylandDisplay() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // True once it takes connections.
    bool ready() const {
        return m_pid > 0 &&
               run_until([&] { return g_file_test(m_socket.c_str(), G_FILE_TEST_EXISTS); },
                         std::chrono::seconds(20));
    }
    const std::string& name() const { return m_name; }

  private:
    std::string m_name;
    std::string m_socket;
    GPid m_pid = 0;
};

// Sets an environment variable (or removes it, for null) for the scope.
class EnvironmentValue {
  public:
    EnvironmentValue(const char* name, const char* value) : m_name(name) {
        if (const char* before = g_getenv(name)) m_before = before;
        if (value) {
            g_setenv(name, value, TRUE);
        } else {
            g_unsetenv(name);
        }
    }
    ~EnvironmentValue() {
        if (m_before) {
            g_setenv(m_name.c_str(), m_before->c_str(), TRUE);
        } else {
            g_unsetenv(m_name.c_str());
        }
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_before;
};

// Through XWayland a grab would fire only while an X11 window has the
// focus: under a Wayland session the module says so instead of claiming a
// shortcut it cannot deliver, and grabs nothing.
TEST_F(ShortcutModuleTest, UnderAWaylandSessionWithoutAPortalRegistrationIsRefusedWithTheReason) {
    WaylandDisplay wayland;
    ASSERT_TRUE(wayland.ready());
    // A session whose desktop offers no shortcuts portal.
    GlobalShortcutModule module_without_portal(
        [this](std::string_view label, std::string_view event, const json& payload) {
            sent.push_back({std::string(label), std::string(event), payload});
        },
        "org.quillmet.test.NoPortal");
    struct Session {
        const char* type;
        const char* wayland_display;
    };
    const Session sessions[] = {
        {"wayland", wayland.name().c_str()},
        {"wayland", nullptr},
        // A session started without its type, but with a Wayland display.
        {nullptr, wayland.name().c_str()},
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(std::string(session.type ? session.type : "(no type)") + ", " +
                     (session.wayland_display ? session.wayland_display : "(no display)"));
        const EnvironmentValue type("XDG_SESSION_TYPE", session.type);
        const EnvironmentValue display("WAYLAND_DISPLAY", session.wayland_display);
        const auto reason = call_and_wait(module_without_portal, nullptr, "unavailable_reason");
        ASSERT_TRUE(reason.has_value());
        const auto refused = call_and_wait(module_without_portal, nullptr, "register",
                                           json{{"shortcuts", {"Ctrl+Alt+W"}}});
        ASSERT_FALSE(refused.has_value());
        EXPECT_TRUE(refused.error().message.starts_with(
            "Los atajos globales necesitan una sesión X11: esta sesión Wayland"))
            << refused.error().message;
        EXPECT_EQ(*reason, json(refused.error().message));
    }
    // Nothing was grabbed on the way.
    press("ctrl+alt+w");
    EXPECT_TRUE(sent.empty());

    // An X11 session with no Wayland display beside it grabs as before.
    const EnvironmentValue type("XDG_SESSION_TYPE", "x11");
    const EnvironmentValue display("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(call("unavailable_reason", json::object()).value(), nullptr);
    ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+W"}}}).value(), nullptr);
    press("ctrl+alt+w");
    EXPECT_EQ(states(), (std::vector<std::string>{"Pressed", "Released"}));
}

constexpr const char* stand_in_portal_name = "org.quillmet.test.ShortcutsPortal";

constexpr const char* stand_in_portal_xml = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/>
      <arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>)xml";

// The desktop's GlobalShortcuts portal as a program meets it: each request
// answered by a Response signal to the caller on the request's path, a
// session per CreateSession that Close ends, the bound shortcuts granted
// (or all refused, as when the user says no), and key signals on demand.
class StandInPortal {
  public:
    StandInPortal() {
        m_connection = open_peer_connection();
        m_node = g_dbus_node_info_new_for_xml(stand_in_portal_xml, nullptr);
        static const GDBusInterfaceVTable vtable = {on_call, on_property, nullptr, {}};
        m_registrations.push_back(g_dbus_connection_register_object(
            m_connection, "/org/freedesktop/portal/desktop", m_node->interfaces[0], &vtable, this,
            nullptr, nullptr));
        m_name = own_name_and_wait(m_connection, stand_in_portal_name);
    }
    ~StandInPortal() {
        g_bus_unown_name(m_name);
        for (guint registration : m_registrations) {
            g_dbus_connection_unregister_object(m_connection, registration);
        }
        g_dbus_node_info_unref(m_node);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    void key(const char* signal, const std::string& id) {
        const auto found = bound.find(id);
        ASSERT_NE(found, bound.end()) << id;
        g_dbus_connection_emit_signal(m_connection, found->second.client.c_str(),
                                      "/org/freedesktop/portal/desktop",
                                      "org.freedesktop.portal.GlobalShortcuts", signal,
                                      g_variant_new("(osta{sv})", found->second.session.c_str(),
                                                    id.c_str(), guint64{0}, nullptr),
                                      nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }

    struct Bound {
        std::string client;
        std::string session;
        std::string trigger;
    };
    std::map<std::string, Bound> bound;  // by shortcut id
    std::vector<std::string> closed;     // session handles
    bool refuse = false;

  private:
    static std::string path_part(const gchar* sender) {
        std::string part = sender + 1;
        for (char& c : part) {
            if (c == '.') c = '_';
        }
        return part;
    }

    void respond(const gchar* sender, const std::string& path, guint32 code, GVariant* results) {
        g_dbus_connection_emit_signal(m_connection, sender, path.c_str(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(u@a{sv})", code, results), nullptr);
    }

    static void on_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data) {
        auto* portal = static_cast<StandInPortal*>(data);
        if (g_strcmp0(method, "Close") == 0) {
            portal->closed.emplace_back(path);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        GVariant* options =
            g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
        const gchar* token = "";
        g_variant_lookup(options, "handle_token", "&s", &token);
        const std::string request =
            "/org/freedesktop/portal/desktop/request/" + path_part(sender) + "/" + token;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (g_strcmp0(method, "CreateSession") == 0) {
            const gchar* session_token = "";
            g_variant_lookup(options, "session_handle_token", "&s", &session_token);
            const std::string session = "/org/freedesktop/portal/desktop/session/" +
                                        path_part(sender) + "/" + session_token;
            static const GDBusInterfaceVTable session_vtable = {on_call, nullptr, nullptr, {}};
            portal->m_registrations.push_back(g_dbus_connection_register_object(
                portal->m_connection, session.c_str(), portal->m_node->interfaces[1],
                &session_vtable, portal, nullptr, nullptr));
            g_variant_builder_add(&results, "{sv}", "session_handle",
                                  g_variant_new_string(session.c_str()));
            portal->respond(sender, request, 0, g_variant_builder_end(&results));
        } else if (portal->refuse) {
            g_variant_builder_clear(&results);
            portal->respond(sender, request, 1,
                            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
        } else {
            const gchar* session = "";
            g_variant_get_child(parameters, 0, "&o", &session);
            GVariant* shortcuts = g_variant_get_child_value(parameters, 1);
            GVariantBuilder granted;
            g_variant_builder_init(&granted, G_VARIANT_TYPE("a(sa{sv})"));
            for (gsize index = 0; index < g_variant_n_children(shortcuts); ++index) {
                const gchar* id = "";
                GVariant* properties = nullptr;
                g_variant_get_child(shortcuts, index, "(&s@a{sv})", &id, &properties);
                const gchar* trigger = "";
                g_variant_lookup(properties, "preferred_trigger", "&s", &trigger);
                portal->bound[id] = Bound{sender, session, trigger};
                g_variant_builder_add(&granted, "(s@a{sv})", id, properties);
                g_variant_unref(properties);
            }
            g_variant_unref(shortcuts);
            g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&granted));
            portal->respond(sender, request, 0, g_variant_builder_end(&results));
        }
        g_variant_unref(options);
    }

    static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GError**, gpointer) {
        return g_variant_new_uint32(1);
    }

    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    std::vector<guint> m_registrations;
    guint m_name = 0;
};

// Where the Wayland session's desktop offers the shortcuts portal, the
// shortcut is asked of it and its key signals are the presses.
TEST_F(ShortcutModuleTest, UnderAWaylandSessionThePortalGivesTheShortcut) {
    StandInPortal portal;
    GlobalShortcutModule through_portal(
        [this](std::string_view label, std::string_view event, const json& payload) {
            sent.push_back({std::string(label), std::string(event), payload});
        },
        stand_in_portal_name);
    const EnvironmentValue type("XDG_SESSION_TYPE", "wayland");

    EXPECT_EQ(call_and_wait(through_portal, nullptr, "unavailable_reason").value(), nullptr);
    ASSERT_EQ(call_and_wait(through_portal, nullptr, "register",
                            json{{"shortcuts", {"CommandOrControl+Alt+Space"}}})
                  .value(),
              nullptr);
    ASSERT_EQ(portal.bound.size(), 1u);
    const std::string id = portal.bound.begin()->first;
    EXPECT_EQ(portal.bound.begin()->second.trigger, "CTRL+ALT+space");

    // One press for a key held down, whatever the desktop repeats.
    portal.key("Activated", id);
    portal.key("Activated", id);
    portal.key("Deactivated", id);
    ASSERT_TRUE(run_until([&] { return sent.size() == 2; }));
    EXPECT_EQ(states(), (std::vector<std::string>{"Pressed", "Released"}));
    EXPECT_EQ(sent[0].label, "main");
    EXPECT_EQ(sent[0].payload.value("shortcut", ""), "CommandOrControl+Alt+Space");

    // Letting it go closes its session; later signals of it are nobody's.
    ASSERT_EQ(call_and_wait(through_portal, nullptr, "unregister",
                            json{{"shortcuts", {"CommandOrControl+Alt+Space"}}})
                  .value(),
              nullptr);
    ASSERT_TRUE(run_until([&] {
        return portal.closed == std::vector<std::string>{portal.bound.begin()->second.session};
    }));
    portal.key("Activated", id);

    // The desktop (or the user) says no. Its answers come after the signal
    // above, so that one has been handled by then.
    portal.refuse = true;
    const auto refused =
        call_and_wait(through_portal, nullptr, "register", json{{"shortcuts", {"Ctrl+Alt+K"}}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "El escritorio no concedió el atajo \"Ctrl+Alt+K\"");
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ShortcutModuleTest, AListRegistersWholeOrNotAtAll) {
    const auto refused = call("register", json{{"shortcuts", {"Ctrl+Alt+1", "Ctrl+Bogus"}}});
    ASSERT_FALSE(refused.has_value());
    // The first one was released again: registering it alone works.
    ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+1"}}}).value(), nullptr);
}

TEST_F(ShortcutModuleTest, UnregisteredShortcutsNoLongerFire) {
    ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+J"}}}).value(), nullptr);
    ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+L"}}}).value(), nullptr);
    ASSERT_EQ(call("unregister", json{{"shortcuts", {"Control+Alt+J"}}}).value(), nullptr);
    press("ctrl+alt+j");
    EXPECT_TRUE(sent.empty());
    press("ctrl+alt+l");
    EXPECT_EQ(sent.size(), 2u);

    ASSERT_EQ(call("unregister_all", json::object()).value(), nullptr);
    sentinel_registered = false;  // every shortcut went, the sentinel too
    press("ctrl+alt+l");
    EXPECT_EQ(sent.size(), 2u);
    // The key is free again for anyone, this module included.
    ASSERT_EQ(call("register", json{{"shortcuts", {"Ctrl+Alt+L"}}}).value(), nullptr);
}

}  // namespace
}  // namespace quillmet::modules_test
