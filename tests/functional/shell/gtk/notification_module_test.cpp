// The notification module against a recording notification server on the
// test session bus.

#include <glib/gstdio.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "config/app_config.hpp"
#include "functional/shell/gtk/modules_support.hpp"
#include "shell/embedded_icon.hpp"
#include "shell/gtk/notification_module.hpp"

namespace quillmet::modules_test {
namespace {

using nlohmann::json;
using shell::gtk::NotificationModule;

// Introspection data for the one interface the server exports. Notify's eight in-arguments are in
// the order that the format string in on_call unpacks them, and its single out-argument is the
// notification id. The constructor registers only interfaces[0], so GetCapabilities and Notify are
// the only methods that get dispatched.
constexpr const char* notifications_xml = R"xml(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  </interface>
</node>)xml";

// The `image-data` hint as the server reads it.
struct ReceivedImage {
    // These fields follow the (iiibiiay) tuple in order. When the hint has another type, all of
    // them stay zero and pixels stays empty.
    int width = 0;
    int height = 0;
    int rowstride = 0;
    bool has_alpha = false;
    int bits_per_sample = 0;
    int channels = 0;
    std::vector<guint8> pixels;
};

// has_suppress_sound tells an absent hint apart from a hint sent as false. suppress_sound alone
// would read false in both cases.
struct ReceivedNotification {
    std::string app_name;
    std::string app_icon;
    std::string summary;
    std::string body;
    std::string desktop_entry;
    bool has_suppress_sound = false;
    bool suppress_sound = false;
    std::optional<ReceivedImage> image;
};

// A notification server that records what it is sent; it can be told to
// leave calls unanswered, as a hanging server would.
class RecordingServer {
  public:
    // The object is registered before the well-known name is owned. A client that sees the name
    // can then reach the method handler straight away.
    RecordingServer() {
        m_connection = open_peer_connection();
        if (!m_connection) return;
        m_node = g_dbus_node_info_new_for_xml(notifications_xml, nullptr);
        // GDBus keeps a pointer to the vtable for as long as the registration lasts, so the vtable
        // is static. Only the method-call handler is set, because the interface has no properties.
        static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
        // Passing this as user data is how the static on_call reaches the recording instance. It
        // records into received and holds invocations in m_held.
        m_registration = g_dbus_connection_register_object(
            m_connection, "/org/freedesktop/Notifications", m_node->interfaces[0], &vtable, this,
            nullptr, nullptr);
        m_name = own_name_and_wait(m_connection, "org.freedesktop.Notifications");
    }
    // Teardown first answers every call held by a hanging server, using id 0. Returning a value
    // hands each invocation back to GDBus, so m_held owns nothing afterwards.
    ~RecordingServer() {
        for (auto* invocation : m_held) {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 0u));
        }
        g_bus_unown_name(m_name);
        g_dbus_connection_unregister_object(m_connection, m_registration);
        g_dbus_node_info_unref(m_node);
        // The flush pushes those late replies and the name release out before the last reference
        // to the connection is dropped.
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }

    std::vector<ReceivedNotification> received;
    bool hang = false;

  private:
    // Every method other than GetCapabilities is treated as Notify, which the introspection data
    // allows. The parameters are read by the Notify signature.
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data) {
        auto* server = static_cast<RecordingServer*>(data);
        if (g_strcmp0(method, "GetCapabilities") == 0) {
            // The reply advertises only the 'body' capability, as a one-element string array.
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new_parsed("(@as ['body'],)"));
            return;
        }
        ReceivedNotification notification;
        const gchar* app_name = nullptr;
        const gchar* app_icon = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        // Each &s borrows a string from parameters, so the values are copied into std::string
        // below. The as produces an iterator that has to be freed, and @a{sv} yields a new
        // reference to the hints dictionary. replaces and timeout are read only so the tuple
        // unpacks.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app_name, &replaces, &app_icon, &summary,
                      &body, &actions, &hints, &timeout);
        notification.app_name = app_name;
        notification.app_icon = app_icon;
        notification.summary = summary;
        notification.body = body;
        const gchar* desktop_entry = nullptr;
        // When desktop-entry is absent, the field stays an empty string.
        if (g_variant_lookup(hints, "desktop-entry", "&s", &desktop_entry)) {
            notification.desktop_entry = desktop_entry;
        }
        gboolean suppress = FALSE;
        // If the hint is missing, suppress keeps FALSE. has_suppress_sound is what separates "not
        // sent" from "sent as false".
        notification.has_suppress_sound =
            g_variant_lookup(hints, "suppress-sound", "b", &suppress) != FALSE;
        notification.suppress_sound = suppress != FALSE;
        // A null expected type matches a value of any type. This lets a wrongly typed image-data
        // hint reach read_image, which records it as a zero-sized image.
        if (GVariant* image = g_variant_lookup_value(hints, "image-data", nullptr)) {
            notification.image = read_image(image);
            g_variant_unref(image);
        }
        // Both strings and hints were taken from parameters and copied before this point, so
        // freeing the iterator and the dictionary here loses nothing.
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        server->received.push_back(notification);
        // The notification is recorded before the call is held. A test on a hanging server still
        // sees what was sent; only the reply is withheld until the destructor runs.
        if (server->hang) {
            server->m_held.push_back(invocation);
            return;
        }
        // Every answered Notify gets id 7.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    }

    // A hint of another type than the protocol's is recorded as an image of
    // no size, so that the test sees it and fails.
    static ReceivedImage read_image(GVariant* value) {
        ReceivedImage image;
        // With the wrong type, the default image is returned: width 0 and height 0.
        if (!g_variant_is_of_type(value, G_VARIANT_TYPE("(iiibiiay)"))) return image;
        gboolean alpha = FALSE;
        GVariant* data = nullptr;
        // @ay keeps the pixel array as a GVariant so it can be read below as a fixed array of
        // bytes.
        g_variant_get(value, "(iiibii@ay)", &image.width, &image.height, &image.rowstride, &alpha,
                      &image.bits_per_sample, &image.channels, &data);
        image.has_alpha = alpha != FALSE;
        gsize length = 0;
        // With an element size of 1, length is the byte count. The pointer lives inside data, so
        // the bytes are copied before data is unreffed.
        const auto* bytes = static_cast<const guint8*>(g_variant_get_fixed_array(data, &length, 1));
        image.pixels.assign(bytes, bytes + length);
        g_variant_unref(data);
        return image;
    }

    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    guint m_registration = 0;
    guint m_name = 0;
    // These are Notify invocations left unanswered while hang is set. The destructor answers them.
    std::vector<GDBusMethodInvocation*> m_held;
};

// The module member is built when the fixture is constructed, which happens before SetUp runs
// ensure_gtk. Its sender comes from a default application context, and its icons are the program's
// embedded ones.
class NotificationModuleTest : public testing::Test {
  protected:
    void SetUp() override { ensure_gtk(); }
    // The program's sender, as start-up hands it to the module.
    NotificationModule module{
        config::build_app_context({}, {}).notifications,
        shell::WindowIcon{shell::embedded_window_icon(), shell::embedded_small_icons()}};
};

// A PNG of one colour, as an icon's bytes.
std::vector<unsigned char> solid_png(int side, guint32 rgba) {
    // The pixbuf is square with an alpha channel and 8 bits per sample. gdk_pixbuf_fill takes
    // 0xRRGGBBAA, so 0xff0000ff fills it with opaque red, which is the first pixel the icon test
    // expects.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* buffer = nullptr;
    gsize length = 0;
    // The buffer GdkPixbuf allocates for the encoded PNG is copied into the vector and then
    // released with g_free.
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
    std::vector<unsigned char> png(buffer, buffer + length);
    g_free(buffer);
    g_object_unref(pixbuf);
    return png;
}

// A folder on the default icon theme's search path with one icon where an
// installed program's icon lies (hicolor/48x48/apps/); the path is restored
// after.
class ThemeIcon {
  public:
    // mkdtemp rewrites the X's of the pattern in place and returns a pointer to it. m_folder takes
    // a copy before pattern goes out of scope.
    explicit ThemeIcon(const std::string& name) {
        char pattern[] = "/tmp/quillmet-icons-XXXXXX";
        m_folder = mkdtemp(pattern);
        const std::filesystem::path apps = m_folder / "hicolor" / "48x48" / "apps";
        std::filesystem::create_directories(apps);
        const std::vector<unsigned char> png = solid_png(48, 0x00ff00ff);
        g_file_set_contents((apps / (name + ".png")).c_str(),
                            reinterpret_cast<const gchar*>(png.data()),
                            static_cast<gssize>(png.size()), nullptr);
        GtkIconTheme* theme = gtk_icon_theme_get_default();
        // The search path is saved before the folder is appended. The destructor can then restore
        // exactly the earlier list, not just remove one entry.
        gtk_icon_theme_get_search_path(theme, &m_saved_path, &m_saved_count);
        gtk_icon_theme_append_search_path(theme, m_folder.c_str());
    }
    ThemeIcon(const ThemeIcon&) = delete;
    ThemeIcon& operator=(const ThemeIcon&) = delete;
    // Restoring the search path is what makes the icon disappear from the theme, and the
    // theme-change test waits for the change that follows. m_saved_path is owned here and freed
    // with g_strfreev.
    ~ThemeIcon() {
        gtk_icon_theme_set_search_path(gtk_icon_theme_get_default(),
                                       const_cast<const gchar**>(m_saved_path), m_saved_count);
        g_strfreev(m_saved_path);
        std::filesystem::remove_all(m_folder);
    }

  private:
    std::filesystem::path m_folder;
    gchar** m_saved_path = nullptr;
    gint m_saved_count = 0;
};

// The body mixes markup characters, quotes, a control byte and non-ASCII text. The server must
// receive exactly what g_markup_escape_text gives for it.
TEST_F(NotificationModuleTest, NotifyReachesTheServerWithTheBodyEscapedAndTheSilentHint) {
    RecordingServer server;
    const std::string body = "<b>Descanso</b> & \"café\" \x01 ☕";
    struct Case {
        std::string operation;
        bool silent;
    };
    // notify with silent true and show with silent false each send one Notify. Only the first
    // carries a suppress-sound hint.
    for (const Case& test_case : {Case{"notify", true}, Case{"show", false}}) {
        const auto answer = call_and_wait(
            module, nullptr, test_case.operation,
            json{{"title", "¡Fase <completada>!"}, {"body", body}, {"silent", test_case.silent}});
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
        EXPECT_EQ(*answer, nullptr);
    }
    ASSERT_EQ(server.received.size(), 2u);
    gchar* expected_body = g_markup_escape_text(body.c_str(), -1);
    for (const auto& received : server.received) {
        EXPECT_EQ(received.app_name, "Quillmet");
        EXPECT_EQ(received.app_icon, "app.quillmet.Quillmet");
        EXPECT_EQ(received.desktop_entry, "app.quillmet.Quillmet");
        // The summary is plain text for the server; only the body is markup.
        EXPECT_EQ(received.summary, "¡Fase <completada>!");
        EXPECT_EQ(received.body, expected_body);
    }
    g_free(expected_body);
    EXPECT_TRUE(server.received[0].has_suppress_sound);
    EXPECT_TRUE(server.received[0].suppress_sound);
    // The second notification carries no hint at all, rather than a hint set to false.
    EXPECT_FALSE(server.received[1].has_suppress_sound);
}

TEST_F(NotificationModuleTest, TheIconTravelsAsPixelsWhereTheThemeHasNoneOfItsName) {
    RecordingServer server;
    ThemeIcon installed("quillmet-test-installed");
    const std::vector<unsigned char> small_red = solid_png(32, 0xff0000ff);
    const std::vector<unsigned char> not_a_png = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
    const std::span<const unsigned char> program_icon = shell::embedded_window_icon();
    struct Case {
        const char* what;
        const char* icon_name;
        std::span<const unsigned char> png;
        int expected_side;  // 0: no image sent
        // The top left pixel as sent, where the icon is of one colour.
        std::optional<std::vector<guint8>> first_pixel = std::nullopt;
    };
    // The cases are: a 256-pixel program icon scaled to 128, a 32-pixel icon sent at its own size,
    // no pixels when the theme already has the icon's name, and no pixels when the bytes are empty
    // or fail to decode.
    const Case cases[] = {
        // The program's own 256-pixel icon goes at the size servers draw.
        {"program icon, no theme icon", "quillmet-test-absent", program_icon, 128},
        {"small icon, no theme icon", "quillmet-test-absent", small_red, 32,
         std::vector<guint8>{0xff, 0x00, 0x00, 0xff}},
        {"theme has the name", "quillmet-test-installed", program_icon, 0},
        {"no icon bytes", "quillmet-test-absent", {}, 0},
        {"bytes that do not decode", "quillmet-test-absent", not_a_png, 0},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.what);
        const shell::NotificationSender sender{
            .app_name = "Quillmet", .app_icon = test_case.icon_name, .desktop_entry = "x"};
        // Each case gets its own module built from the case's PNG with no small icons, so no
        // decision carries over from a previous case.
        NotificationModule sending(sender, shell::WindowIcon{test_case.png, {}});
        // received is cleared so that each case counts only its own two notifications.
        server.received.clear();
        // Twice: the decision made at the first notification holds for the next.
        for (int round = 0; round < 2; ++round) {
            const auto answer =
                call_and_wait(sending, nullptr, "notify", json{{"title", "T"}, {"body", "B"}});
            ASSERT_TRUE(answer.has_value()) << answer.error().message;
        }
        ASSERT_EQ(server.received.size(), 2u);
        for (const ReceivedNotification& received : server.received) {
            // The name goes too: a server with its own theme may know it.
            EXPECT_EQ(received.app_icon, test_case.icon_name);
            if (test_case.expected_side == 0) {
                EXPECT_FALSE(received.image.has_value());
                continue;
            }
            ASSERT_TRUE(received.image.has_value());
            const ReceivedImage& image = *received.image;
            EXPECT_EQ(image.width, test_case.expected_side);
            EXPECT_EQ(image.height, test_case.expected_side);
            EXPECT_TRUE(image.has_alpha);
            EXPECT_EQ(image.bits_per_sample, 8);
            EXPECT_EQ(image.channels, 4);
            EXPECT_GE(image.rowstride, image.width * 4);
            ASSERT_EQ(
                image.pixels.size(),
                static_cast<std::size_t>(image.rowstride * (image.height - 1) + image.width * 4));
            if (test_case.first_pixel) {
                EXPECT_EQ(std::vector<guint8>(image.pixels.begin(), image.pixels.begin() + 4),
                          *test_case.first_pixel);
            }
        }
    }
}

// The image is made once, but whether it goes is asked again once the icon
// theme changes: an icon of the program's name installed while it runs (or
// removed) is seen at the next notification.
TEST_F(NotificationModuleTest, AnIconInstalledOrRemovedWhileRunningIsSeenAtTheNextNotification) {
    RecordingServer server;
    const shell::NotificationSender sender{
        .app_name = "Quillmet", .app_icon = "quillmet-test-later", .desktop_entry = "x"};
    NotificationModule sending(
        sender, shell::WindowIcon{shell::embedded_window_icon(), shell::embedded_small_icons()});
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    int changes = 0;
    // The unary + turns the captureless lambda into a plain function pointer, which G_CALLBACK can
    // cast. It counts each "changed" emission of the default theme in changes.
    const gulong counting = g_signal_connect(
        theme, "changed",
        G_CALLBACK(+[](GtkIconTheme*, gpointer count) { ++*static_cast<int*>(count); }), &changes);
    // An ASSERT inside this lambda returns only from the lambda, not from the test.
    auto notify = [&] {
        const auto answer =
            call_and_wait(sending, nullptr, "notify", json{{"title", "T"}, {"body", "B"}});
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
    };
    // The sequence is: no theme icon at first, so pixels are sent; the icon is installed, so none
    // are sent; the icon is removed, so pixels are sent again. Each step waits for one more theme
    // change before notifying.
    notify();
    {
        ThemeIcon installed("quillmet-test-later");
        ASSERT_TRUE(run_until([&] { return changes >= 1; }));
        notify();
    }  // the fixture puts the search path back: the icon is gone again
    ASSERT_TRUE(run_until([&] { return changes >= 2; }));
    notify();
    // The handler is disconnected before changes goes out of scope, since the theme outlives the
    // test.
    g_signal_handler_disconnect(theme, counting);
    ASSERT_EQ(server.received.size(), 3u);
    EXPECT_TRUE(server.received[0].image.has_value());
    EXPECT_FALSE(server.received[1].image.has_value());
    EXPECT_TRUE(server.received[2].image.has_value());
}

TEST_F(NotificationModuleTest, AHangingServerFailsTheCallInTimeWithoutHoldingTheLoop) {
    RecordingServer server;
    server.hang = true;
    CapturedReply reply;
    const auto started = std::chrono::steady_clock::now();
    // handle is given the reply sink and returns before the server answers. The answer arrives
    // later through reply, which run_until polls.
    module.handle("notify", json{{"title", "T"}, {"body", "B"}}, make_call(nullptr, "main", reply));
    // The call returns at once; the loop goes on turning while the server hangs.
    int turns = 0;
    // The captureless lambda converts to GSourceFunc. It counts how many times the loop fires this
    // 50 ms timer while the call is pending.
    const guint ticker = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &turns);
    ASSERT_TRUE(run_until([&] { return reply.arrived(); }, std::chrono::seconds(8)));
    // The ticker is removed before turns, which it writes to, goes out of scope.
    g_source_remove(ticker);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(reply.answer->has_value());
    EXPECT_TRUE(reply.answer->error().message.starts_with("No se pudo mostrar la notificación"))
        << reply.answer->error().message;
    // The call fails no sooner than 100 ms before the module's timeout. Over twenty ticks, about
    // one second at 50 ms each, show that the loop kept running during the wait.
    EXPECT_GE(waited, std::chrono::milliseconds(NotificationModule::call_timeout_ms - 100));
    EXPECT_GT(turns, 20);
}

// No RecordingServer exists here. Each operation is answered by the module alone, with the fixed
// value listed for it.
TEST_F(NotificationModuleTest, PermissionAndMobileOperationsAnswerWithoutAServer) {
    const std::pair<const char*, json> cases[] = {
        {"is_permission_granted", true},
        {"request_permission", "granted"},
        {"permission_state", "granted"},
        {"check_permissions", "granted"},
        {"get_active", json::array()},
        {"get_pending", json::array()},
        {"list_channels", json::array()},
        {"create_channel", nullptr},
        {"delete_channel", nullptr},
        {"register_action_types", nullptr},
        {"register_listener", nullptr},
        {"remove_listener", nullptr},
        {"remove_active", nullptr},
        {"cancel", nullptr},
        {"batch", nullptr},
    };
    for (const auto& [operation, expected] : cases) {
        const auto answer = call_and_wait(module, nullptr, operation);
        ASSERT_TRUE(answer.has_value()) << operation << ": " << answer.error().message;
        EXPECT_EQ(*answer, expected) << operation;
    }
}

// The cases are a title of the wrong type, arguments that are not an object (reported as a missing
// title), and an unknown operation name. Each comes back as an error with exactly the text shown.
TEST_F(NotificationModuleTest, RefusesBadArgumentsAndUnknownOperations) {
    const std::tuple<const char*, json, const char*> cases[] = {
        {"notify", json{{"title", 5}},
         "invalid args `title` for command `notification:notify`: expected a string"},
        {"show", json("not an object"),
         "invalid args `title` for command `notification:show`: missing field `title`"},
        {"vibrate", json::object(), "Command vibrate not found"},
    };
    for (const auto& [operation, args, error] : cases) {
        const auto answer = call_and_wait(module, nullptr, operation, args);
        ASSERT_FALSE(answer.has_value()) << operation;
        EXPECT_EQ(answer.error().message, error);
    }
}

}  // namespace
}  // namespace quillmet::modules_test
