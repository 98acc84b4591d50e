// The tray icon against a test StatusNotifierWatcher on the session bus:
// registration, properties, activation and the menu's entries.

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

#include "functional/shell/gtk/modules_support.hpp"
#include "shell/embedded_icon.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/window_creation.hpp"

namespace quillmet::modules_test {
namespace {

using shell::embedded_small_icons;
using shell::embedded_window_icon;
using shell::TrayIconEvent;
using shell::TrayMenuEntry;
using shell::TrayModel;
using shell::WindowIcon;
using shell::gtk::set_default_icon;
using shell::gtk::TrayIcon;

constexpr const char* watcher_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  </interface>
</node>)xml";

constexpr const char* watcher_with_host_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)xml";

// A panel's watcher as far as an item sees it: it takes registrations, and
// when made with a host state, tells whether a host draws the items.
class TestWatcher {
  public:
    explicit TestWatcher(std::optional<bool> host = std::nullopt) : m_host(host) {
        m_connection = open_peer_connection();
        m_node = g_dbus_node_info_new_for_xml(host ? watcher_with_host_xml : watcher_xml, nullptr);
        static const GDBusInterfaceVTable vtable = {on_call, on_get_property, nullptr, {}};
        m_registration = g_dbus_connection_register_object(m_connection, "/StatusNotifierWatcher",
                                                           m_node->interfaces[0], &vtable, this,
                                                           nullptr, nullptr);
        start();
    }
    ~TestWatcher() {
        stop();
        g_dbus_connection_unregister_object(m_connection, m_registration);
        g_dbus_node_info_unref(m_node);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
    void start() { m_name = own_name_and_wait(m_connection, "org.kde.StatusNotifierWatcher"); }
    void stop() {
        if (m_name) g_bus_unown_name(m_name);
        m_name = 0;
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }

    GDBusConnection* connection() const { return m_connection; }
    std::vector<std::string> registered;

    // A host that starts or ends, told as a panel's watcher tells it.
    void set_host(bool present) {
        m_host = present;
        g_dbus_connection_emit_signal(
            m_connection, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
            present ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr,
            nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }

  private:
    static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar*, GError**, gpointer data) {
        return g_variant_new_boolean(static_cast<TestWatcher*>(data)->m_host.value_or(true));
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        const gchar* service = nullptr;
        g_variant_get(parameters, "(&s)", &service);
        static_cast<TestWatcher*>(data)->registered.emplace_back(service);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    GDBusConnection* m_connection = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    guint m_registration = 0;
    guint m_name = 0;
    std::optional<bool> m_host;
};

constexpr TrayMenuEntry entries[] = {{"open", "Abrir Quillmet"}, {"quit", "Salir"}};
constexpr TrayModel model{
    .id = "quillmet",
    .title = "Quillmet",
    .tooltip = "Quillmet - Temporizadores & Productividad",
    .entries = entries,
    // Not in the test desktop's icon theme, as for a program not installed.
    .icon_name = "org.quillmet.test.NotInstalled",
};

class TrayIconTest : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gtk();
        // Default window icons drawn at 16 and 64 px, the 16 px one with
        // known first pixels: the tray's images come from them.
        GdkPixbuf* small = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
        gdk_pixbuf_fill(small, 0x405060ff);
        const guchar data[] = {0x11, 0x22, 0x33, 0x80, 0xaa, 0xbb, 0xcc, 0xff};
        std::copy(std::begin(data), std::end(data), gdk_pixbuf_get_pixels(small));
        GdkPixbuf* large = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 64, 64);
        gdk_pixbuf_fill(large, 0x405060ff);
        GList* icons = g_list_append(g_list_append(nullptr, large), small);
        gtk_window_set_default_icon_list(icons);
        g_list_free(icons);
        g_object_unref(small);
        g_object_unref(large);
    }

    std::unique_ptr<TrayIcon> make_tray() {
        return std::make_unique<TrayIcon>(TrayIcon::Callbacks{
            [this](std::string_view id, std::uint32_t) { menu_entries.emplace_back(id); },
            [this](TrayIconEvent event) { icon_events.push_back(event); },
            [this](bool shown) { shown_reports.push_back(shown); }});
    }

    std::vector<std::string> menu_entries;
    std::vector<TrayIconEvent> icon_events;
    std::vector<bool> shown_reports;
};

GVariant* item_property(GDBusConnection* connection, const TrayIcon& tray, const char* name) {
    GVariant* answer = peer_call(connection, tray.bus_name().c_str(), "/StatusNotifierItem",
                                 "org.freedesktop.DBus.Properties", "Get",
                                 g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!answer) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(answer, "(v)", &value);
    g_variant_unref(answer);
    return value;
}

// The item's images as ARGB32 bytes by size; square ones only, as a panel
// wants them.
std::map<int, std::vector<guint8>> item_pixmaps(GDBusConnection* connection, const TrayIcon& tray) {
    std::map<int, std::vector<guint8>> found;
    GVariant* pixmaps = item_property(connection, tray, "IconPixmap");
    if (!pixmaps) return found;
    for (gsize index = 0; index < g_variant_n_children(pixmaps); ++index) {
        gint32 width = 0;
        gint32 height = 0;
        GVariant* bytes = nullptr;
        g_variant_get_child(pixmaps, index, "(ii@ay)", &width, &height, &bytes);
        gsize length = 0;
        const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &length, 1));
        EXPECT_EQ(width, height);
        EXPECT_EQ(length, static_cast<gsize>(width) * height * 4);
        found[width] = std::vector<guint8>(argb, argb + length);
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);
    return found;
}

std::vector<int> sizes_of(const std::map<int, std::vector<guint8>>& pixmaps) {
    std::vector<int> sizes;
    for (const auto& [size, argb] : pixmaps) sizes.push_back(size);
    return sizes;
}

// The menu's entries as (id, label), read with GetLayout.
std::vector<std::pair<int, std::string>> menu_layout(GDBusConnection* connection,
                                                     const TrayIcon& tray) {
    std::vector<std::pair<int, std::string>> layout;
    const gchar* no_properties[] = {nullptr};
    GVariant* answer =
        peer_call(connection, tray.bus_name().c_str(), "/MenuBar", "com.canonical.dbusmenu",
                  "GetLayout", g_variant_new("(ii^as)", 0, -1, no_properties));
    if (!answer) return layout;
    GVariant* root = g_variant_get_child_value(answer, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize index = 0; index < g_variant_n_children(children); ++index) {
        GVariant* boxed = g_variant_get_child_value(children, index);
        GVariant* child = g_variant_get_variant(boxed);
        gint32 id = 0;
        GVariant* properties = nullptr;
        GVariant* grandchildren = nullptr;
        g_variant_get(child, "(i@a{sv}@av)", &id, &properties, &grandchildren);
        const gchar* label = "";
        g_variant_lookup(properties, "label", "&s", &label);
        layout.emplace_back(id, label);
        g_variant_unref(properties);
        g_variant_unref(grandchildren);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(answer);
    return layout;
}

TEST_F(TrayIconTest, RegistersWithTheWatcherAndServesTheItemAndItsMenu) {
    TestWatcher watcher;
    auto tray = make_tray();
    ASSERT_TRUE(tray->create_tray(model).has_value());
    ASSERT_TRUE(run_until([&] { return tray->registered(); }));
    EXPECT_EQ(watcher.registered, std::vector<std::string>{tray->bus_name()});
    EXPECT_EQ(tray->bus_name(), "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1");
    GDBusConnection* panel = watcher.connection();

    // The panel keeps the icon's place by the item's Id: the one the model gives.
    GVariant* item_id = item_property(panel, *tray, "Id");
    ASSERT_NE(item_id, nullptr);
    EXPECT_STREQ(g_variant_get_string(item_id, nullptr), "quillmet");
    g_variant_unref(item_id);

    GVariant* tooltip = item_property(panel, *tray, "ToolTip");
    ASSERT_NE(tooltip, nullptr);
    const gchar* tooltip_title = nullptr;
    g_variant_get_child(tooltip, 2, "&s", &tooltip_title);
    EXPECT_STREQ(tooltip_title, "Quillmet - Temporizadores & Productividad");
    g_variant_unref(tooltip);

    // An image at each height panels draw at, so none scales a large one
    // down itself: the drawn one where there is one (ARGB32 in network
    // order, alpha first), the others made from the next larger one.
    const auto pixmaps = item_pixmaps(panel, *tray);
    EXPECT_EQ(sizes_of(pixmaps), (std::vector<int>{16, 22, 24, 32, 48}));
    ASSERT_TRUE(pixmaps.contains(16));
    EXPECT_EQ(std::vector<guint8>(pixmaps.at(16).begin(), pixmaps.at(16).begin() + 8),
              (std::vector<guint8>{0x80, 0x11, 0x22, 0x33, 0xff, 0xaa, 0xbb, 0xcc}));
    // A panel told of an icon its theme lacks may draw a blank.
    GVariant* icon_name = item_property(panel, *tray, "IconName");
    ASSERT_NE(icon_name, nullptr);
    EXPECT_STREQ(g_variant_get_string(icon_name, nullptr), "");
    g_variant_unref(icon_name);

    for (const char* name : {"ItemIsMenu", "Menu", "Status"}) {
        GVariant* value = item_property(panel, *tray, name);
        ASSERT_NE(value, nullptr) << name;
        g_variant_unref(value);
    }

    // A primary click on the icon.
    GVariant* activated =
        peer_call(panel, tray->bus_name().c_str(), "/StatusNotifierItem",
                  "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 10, 10));
    ASSERT_NE(activated, nullptr);
    g_variant_unref(activated);
    EXPECT_EQ(icon_events, std::vector<TrayIconEvent>{TrayIconEvent::activate});

    // The menu: "Abrir Quillmet" above "Salir", and a click on each.
    const auto layout = menu_layout(panel, *tray);
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout[0].second, "Abrir Quillmet");
    EXPECT_EQ(layout[1].second, "Salir");
    for (const auto& [id, label] : {layout[1], layout[0]}) {
        GVariant* clicked =
            peer_call(panel, tray->bus_name().c_str(), "/MenuBar", "com.canonical.dbusmenu",
                      "Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
        ASSERT_NE(clicked, nullptr) << label;
        g_variant_unref(clicked);
    }
    ASSERT_TRUE(run_until([&] { return menu_entries.size() == 2; }));
    EXPECT_EQ(menu_entries, (std::vector<std::string>{"quit", "open"}));
}

// The program's own icon reaches the panel as drawn at each small size, not
// scaled down from the large one: the 16 px image is the committed 16 px PNG.
TEST_F(TrayIconTest, TheProgramsIconReachesThePanelAsDrawn) {
    set_default_icon(WindowIcon{embedded_window_icon(), embedded_small_icons()});
    TestWatcher watcher;
    auto tray = make_tray();
    ASSERT_TRUE(tray->create_tray(model).has_value());
    ASSERT_TRUE(run_until([&] { return tray->registered(); }));
    const auto pixmaps = item_pixmaps(watcher.connection(), *tray);
    EXPECT_EQ(sizes_of(pixmaps), (std::vector<int>{16, 22, 24, 32, 48}));

    const std::string drawn_file = QUILLMET_SOURCE_DIR "/resources/icons/16x16/quillmet.png";
    GdkPixbuf* drawn = gdk_pixbuf_new_from_file(drawn_file.c_str(), nullptr);
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(drawn));
    std::vector<guint8> expected;
    for (int y = 0; y < 16; ++y) {
        const guint8* row = gdk_pixbuf_read_pixels(drawn) + y * gdk_pixbuf_get_rowstride(drawn);
        for (int x = 0; x < 16; ++x) {
            const guint8* pixel = row + x * 4;
            expected.insert(expected.end(), {pixel[3], pixel[0], pixel[1], pixel[2]});
        }
    }
    g_object_unref(drawn);
    ASSERT_TRUE(pixmaps.contains(16));
    EXPECT_EQ(pixmaps.at(16), expected);
}

// An installed program's icon is in the theme at the sizes drawn for it: the
// item names it, and the panel picks the one drawn for its height.
TEST_F(TrayIconTest, NamesTheThemesIconWhereTheThemeHasIt) {
    const char* name = "org.quillmet.test.Installed";
    const std::string folder = std::string(g_get_user_data_dir()) + "/icons/hicolor/16x16/apps";
    const std::string file = folder + "/" + name + ".png";
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    GdkPixbuf* drawn = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
    gdk_pixbuf_fill(drawn, 0x405060ff);
    ASSERT_TRUE(gdk_pixbuf_save(drawn, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(drawn);
    gtk_icon_theme_rescan_if_needed(gtk_icon_theme_get_default());

    TestWatcher watcher;
    auto tray = make_tray();
    TrayModel installed = model;
    installed.icon_name = name;
    ASSERT_TRUE(tray->create_tray(installed).has_value());
    ASSERT_TRUE(run_until([&] { return tray->registered(); }));
    GVariant* icon_name = item_property(watcher.connection(), *tray, "IconName");
    ASSERT_NE(icon_name, nullptr);
    EXPECT_STREQ(g_variant_get_string(icon_name, nullptr), name);
    g_variant_unref(icon_name);

    g_remove(file.c_str());
    gtk_icon_theme_rescan_if_needed(gtk_icon_theme_get_default());
}

TEST_F(TrayIconTest, WithoutAWatcherItSaysSoOnceAndRegistersWhenOneAppears) {
    testing::internal::CaptureStderr();
    auto tray = make_tray();
    ASSERT_TRUE(tray->create_tray(model).has_value());
    GDBusConnection* peer = open_peer_connection();
    ASSERT_TRUE(run_until([&] { return name_has_owner(peer, tray->bus_name()); }));
    run_for(std::chrono::milliseconds(200));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(said.starts_with("Quillmet: sin icono en la bandeja del sistema: ")) << said;
    EXPECT_FALSE(tray->registered());
    g_object_unref(peer);

    // A panel that starts later gets the item, and again after a restart.
    TestWatcher watcher;
    ASSERT_TRUE(run_until([&] { return watcher.registered.size() == 1; }));
    watcher.stop();
    ASSERT_TRUE(run_until([&] { return !tray->registered(); }));
    watcher.start();
    ASSERT_TRUE(run_until([&] { return watcher.registered.size() == 2; }));
    EXPECT_EQ(watcher.registered[1], tray->bus_name());
    EXPECT_TRUE(run_until([&] { return tray->registered(); }));
    EXPECT_TRUE(tray->is_shown());
    // Whoever sends windows to the tray heard each change, and only those.
    EXPECT_EQ(shown_reports, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(tray->create_tray(model).error().message, "El icono de la bandeja ya existe");
}

// A watcher may run with no host that draws its items (a panel that has
// not started yet, or has gone): the icon counts as shown only with one.
TEST_F(TrayIconTest, IsShownOnlyWhileTheWatcherHasAHost) {
    TestWatcher watcher(false);
    auto tray = make_tray();
    ASSERT_TRUE(tray->create_tray(model).has_value());
    ASSERT_TRUE(run_until([&] { return tray->registered(); }));
    ASSERT_TRUE(run_until([&] { return !shown_reports.empty() && !shown_reports.back(); }));
    EXPECT_FALSE(tray->is_shown());

    watcher.set_host(true);
    ASSERT_TRUE(run_until([&] { return tray->is_shown(); }));
    watcher.set_host(false);
    ASSERT_TRUE(run_until([&] { return !tray->is_shown(); }));
    EXPECT_TRUE(tray->registered());
    EXPECT_EQ(shown_reports.back(), false);
    EXPECT_EQ(std::count(shown_reports.begin(), shown_reports.end(), true), 2);
}

}  // namespace
}  // namespace quillmet::modules_test
