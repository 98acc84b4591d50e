/*
 * Shows a tray icon over the StatusNotifierItem D-Bus protocol, with a dbusmenu context menu.
 * create_tray fills the shared State with the model's texts, the icon pixmaps and the menu items,
 * then asks for the session bus. on_bus exports the item object, requests a per-process bus name,
 * subscribes to the watcher's host signals and watches the watcher's name. Once both the name and
 * the watcher are present, try_register registers the item, and ask_for_host then checks whether a
 * host draws items. registered and host_present together decide shown(), and report_if_changed
 * passes each flip to the caller. Failures print a single no-tray line to stderr.
 */
#include "shell/gtk/tray_icon.hpp"
#include "shell/shell_texts.hpp"

#include <cstdio>
#include <vector>

#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {
namespace {

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr int watcher_timeout_ms = 5000;

// Parsed by create_tray; on_bus exports only its first interface. on_get_property answers every
// property listed here, and on_method_call answers every method.
constexpr const char* item_introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// One icon image as the item protocol wants it: width, height and ARGB32
// pixels in network byte order.
struct Pixmap {
    int width = 0;
    int height = 0;
    // Four bytes per pixel, in A, R, G, B order, so a 16×16 image holds 1024 bytes.
    std::vector<guint8> argb;
};

Pixmap pixmap_from(GdkPixbuf* pixbuf) {
    Pixmap pixmap;
    pixmap.width = gdk_pixbuf_get_width(pixbuf);
    pixmap.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    // Only 8-bit buffers with at least three channels are converted. Anything else yields an empty
    // Pixmap, which panel_pixmaps drops.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return Pixmap{};
    pixmap.argb.reserve(static_cast<std::size_t>(pixmap.width) * pixmap.height * 4);
    for (int y = 0; y < pixmap.height; ++y) {
        // Rows are addressed by rowstride, which may be larger than width × channels.
        const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < pixmap.width; ++x) {
            const guint8* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
            // GdkPixbuf stores R, G, B and an optional A. They are reordered with alpha first; a
            // buffer without alpha gets an opaque 0xff.
            pixmap.argb.push_back(alpha ? pixel[3] : 0xff);
            pixmap.argb.push_back(pixel[0]);
            pixmap.argb.push_back(pixel[1]);
            pixmap.argb.push_back(pixel[2]);
        }
    }
    return pixmap;
}

// The heights panels draw their items at: GNOME's top bar 16, Xfce's and
// MATE's 22 or 24, Plasma's 22 to 48 with its panel's height. A panel
// scales the nearest image it is given, and a 256 px image scaled down to 16
// loses the clock's hands.
constexpr int panel_sizes[] = {16, 22, 24, 32, 48};

// The default window icons, at each panel size: the image of that size
// where there is one, else the smallest larger one (or the largest) scaled
// with the filter that keeps thin lines.
std::vector<Pixmap> panel_pixmaps() {
    GList* icons = gtk_window_get_default_icon_list();
    std::vector<GdkPixbuf*> images;
    // The list is freed below, but the pixbufs in it are neither referenced nor unreferenced here.
    for (GList* icon = icons; icon; icon = icon->next) images.push_back(GDK_PIXBUF(icon->data));
    g_list_free(icons);
    std::vector<Pixmap> pixmaps;
    if (images.empty()) return pixmaps;
    // For each size, picks the narrowest square image at least that wide. With 16, 32 and 128 px
    // images, size 16 takes the 16 unscaled, and sizes 22 and 24 scale down the 32.
    for (const int size : panel_sizes) {
        GdkPixbuf* source = nullptr;
        for (GdkPixbuf* image : images) {
            const int width = gdk_pixbuf_get_width(image);
            const bool fits = width >= size && gdk_pixbuf_get_height(image) == width;
            if (fits && (!source || width < gdk_pixbuf_get_width(source))) source = image;
        }
        // No square image is wide enough: the widest image is used, square or not. With only 16
        // and 32 px images, size 48 scales the 32 up.
        if (!source) {
            for (GdkPixbuf* image : images) {
                if (!source || gdk_pixbuf_get_width(image) > gdk_pixbuf_get_width(source)) {
                    source = image;
                }
            }
        }
        Pixmap pixmap;
        // An exact match is converted as is; anything else is scaled to size × size with
        // GDK_INTERP_HYPER.
        if (gdk_pixbuf_get_width(source) == size && gdk_pixbuf_get_height(source) == size) {
            pixmap = pixmap_from(source);
        } else {
            GObjectPtr<GdkPixbuf> scaled(
                gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER));
            if (scaled) pixmap = pixmap_from(scaled.get());
        }
        // A size whose conversion failed is left out, so the result can hold fewer than five
        // pixmaps, or none when there are no default icons.
        if (!pixmap.argb.empty()) pixmaps.push_back(std::move(pixmap));
    }
    return pixmaps;
}

}  // namespace

// enable_shared_from_this lets try_register and ask_for_host hand weak_ptrs to their async calls.
struct TrayIcon::State : std::enable_shared_from_this<TrayIcon::State> {
    Callbacks callbacks;
    // Set by the first create_tray; any later call fails with tray_exists.
    bool created = false;
    std::string id;
    std::string title;
    std::string tooltip;
    std::string icon_name;
    // entry_ids[i] belongs to the menu item whose id is i + 1.
    std::vector<std::string> entry_ids;
    std::vector<Pixmap> pixmaps;
    std::string bus_name;

    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    GObjectPtr<GDBusConnection> bus;
    // Owned here, and unreffed by the destructor.
    GDBusNodeInfo* introspection = nullptr;
    guint object_registration = 0;
    guint name_owner = 0;
    guint watcher_watch = 0;
    bool name_acquired = false;
    bool watcher_present = false;
    bool registered = false;
    // Whether the watcher says a host draws its items, asked once it has
    // accepted the item. Until it answers, and for a watcher that does not
    // tell, it counts as having one: a panel's watcher comes with its host.
    bool host_present = true;
    // The value last passed to on_shown_changed. It starts false, matching shown() before
    // registration, so the first report happens only once the icon is shown.
    bool reported_shown = false;
    // Subscriptions to StatusNotifierHostRegistered and StatusNotifierHostUnregistered, in that
    // order; 0 where none was made.
    guint host_signals[2] = {0, 0};
    // Keeps the no-tray message to one line per TrayIcon, whichever failure comes first.
    bool told_no_tray = false;
    GObjectPtr<DbusmenuServer> menu_server;
    GObjectPtr<DbusmenuMenuitem> menu_root;

    void tell_no_tray(std::string_view reason) {
        if (told_no_tray) return;
        told_no_tray = true;
        const std::string line = fill(shell_texts().no_tray, {reason});
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    GVariant* pixmap_variant() const {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
        for (const auto& pixmap : pixmaps) {
            GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(),
                                                        pixmap.argb.size(), sizeof(guint8));
            // One (ii ay) entry per pixmap; with no pixmaps the array is empty.
            g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height, bytes);
        }
        return g_variant_builder_end(&builder);
    }

    // True only while the watcher has accepted the item and a host is believed to draw it.
    bool shown() const { return registered && host_present; }

    // Only changes reach on_shown_changed, so repeated resets during re-registration do not send
    // the same value twice.
    void report_if_changed() {
        const bool now = shown();
        if (now == reported_shown) return;
        reported_shown = now;
        if (!callbacks.on_shown_changed) return;
        try {
            callbacks.on_shown_changed(now);
        } catch (...) {
            // Nothing may escape into the bus dispatch.
        }
    }

    void try_register();
    void ask_for_host();
};

namespace {

using State = TrayIcon::State;

void report_icon_event(State& state, TrayIconEvent event) {
    if (!state.callbacks.on_icon_event) return;
    try {
        state.callbacks.on_icon_event(event);
    } catch (...) {
        // Nothing may escape into the bus dispatch.
    }
}

// Every call gets an empty reply, including methods not handled below. Coordinates, scroll delta
// and orientation are not passed on; the callback gets only the event kind.
void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* state = static_cast<State*>(data);
    // Answer first: the window work the callbacks do must not delay the panel.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (g_strcmp0(method, "Activate") == 0) {
        report_icon_event(*state, TrayIconEvent::activate);
    } else if (g_strcmp0(method, "SecondaryActivate") == 0) {
        report_icon_event(*state, TrayIconEvent::secondary_activate);
    } else if (g_strcmp0(method, "ContextMenu") == 0) {
        report_icon_event(*state, TrayIconEvent::context_menu);
    } else if (g_strcmp0(method, "Scroll") == 0) {
        report_icon_event(*state, TrayIconEvent::scroll);
    }
}

// Called with the raw State pointer, so it reads the current fields on each Get. Category and
// Status are fixed, and the item names no window.
GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* property, GError** error, gpointer data) {
    auto* state = static_cast<State*>(data);
    const std::string_view name(property);
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(state->id.c_str());
    if (name == "Title") return g_variant_new_string(state->title.c_str());
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconPixmap") return state->pixmap_variant();
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
        return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    }
    if (name == "IconName") return g_variant_new_string(state->icon_name.c_str());
    if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName" ||
        name == "IconThemePath") {
        return g_variant_new_string("");
    }
    if (name == "ToolTip") {
        // The protocol's tooltip is (icon name, images, title, text): only the title carries the
        // model's tooltip text; the icon name, images and text are empty.
        return g_variant_new("(s@a(iiay)ss)", "",
                             g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             state->tooltip.c_str(), "");
    }
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path(menu_path);
    // Any other name fails with UnknownProperty and a message naming it.
    g_set_error_literal(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY,
                        fill(shell_texts().tray_unknown_property, {name}).c_str());
    return nullptr;
}

// There is no set_property handler, so every property stays read-only, as the XML declares.
const GDBusInterfaceVTable item_vtable = {on_method_call, on_get_property, nullptr, {}};

void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* raw_error = nullptr;
    GVariantPtr answer(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    GErrorPtr error(raw_error);
    auto state = weak->lock();
    if (!state) return;
    if (!answer) {
        // A cancelled call comes from the destructor and stays silent; any other refusal prints
        // the no-tray line once.
        if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            state->tell_no_tray(error ? std::string_view(error->message)
                                      : shell_texts().tray_refused);
        }
        return;
    }
    // Acceptance makes shown() true at once, since host_present defaults to true; ask_for_host may
    // take it back.
    state->registered = true;
    state->report_if_changed();
    state->ask_for_host();
}

void on_host_answer(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* raw_error = nullptr;
    GVariantPtr answer(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    GErrorPtr error(raw_error);
    // Cancellation is checked before locking, so a destroyed tray's answer is dropped even if
    // State still lives.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    auto state = weak->lock();
    if (!state) return;
    // A failed Get, or a value that is not a boolean, keeps the default of a host being present.
    bool present = true;
    if (answer) {
        GVariant* boxed = nullptr;
        g_variant_get(answer.get(), "(v)", &boxed);
        GVariantPtr value(boxed);
        if (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) {
            present = g_variant_get_boolean(value.get());
        }
    }
    // If the registration was lost while the question was pending, or a new try_register reset it,
    // the answer is dropped and host_present keeps its reset value.
    if (!state->registered) return;
    state->host_present = present;
    state->report_if_changed();
}

// A host that comes or goes (a panel restarts while its watcher stays):
// asked again, since another host may still be there.
void on_host_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant*, gpointer data) {
    auto* state = static_cast<State*>(data);
    // Ignored until the watcher has accepted the item; on_registered asks anyway.
    if (state->registered) state->ask_for_host();
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* state = static_cast<State*>(data);
    state->name_acquired = true;
    // The name is half of what try_register waits for; the watcher is the other half.
    state->try_register();
}

void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
    auto* state = static_cast<State*>(data);
    state->name_acquired = false;
    // Losing the name ends the registration; host_present goes back to its default, so shown()
    // turns false. A later on_name_acquired registers again.
    state->registered = false;
    state->host_present = true;
    state->report_if_changed();
}

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* state = static_cast<State*>(data);
    state->watcher_present = true;
    // Also runs soon after the watch starts if the watcher already exists, and again whenever a
    // watcher returns.
    state->try_register();
}

void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* state = static_cast<State*>(data);
    state->watcher_present = false;
    state->registered = false;
    state->host_present = true;
    state->report_if_changed();
    // The no-tray line is printed only if no other failure printed one before.
    state->tell_no_tray(shell_texts().tray_no_watcher);
}

void on_menu_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer data) {
    auto* state = static_cast<State*>(data);
    const gint id = dbusmenu_menuitem_get_id(item);
    // Ids outside 1..entry_ids.size() are ignored, such as the root's 0.
    if (id < 1 || static_cast<std::size_t>(id) > state->entry_ids.size()) return;
    if (!state->callbacks.on_menu_entry) return;
    // Copied: the callback may end the program and tear the tray down.
    const std::string entry = state->entry_ids[static_cast<std::size_t>(id) - 1];
    try {
        state->callbacks.on_menu_entry(entry, timestamp);
    } catch (...) {
    }
}

// Runs once the session bus arrives. The steps build on each other: export the item, own the name,
// subscribe to host signals, then watch the watcher. An export failure stops here and leaves the
// tray unregistered.
void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &raw_error));
    GErrorPtr error(raw_error);
    auto state = weak->lock();
    if (!state) return;
    if (!bus) {
        state->tell_no_tray(error ? std::string_view(error->message) : shell_texts().tray_no_bus);
        return;
    }
    state->bus = std::move(bus);
    GError* register_error = nullptr;
    // The vtable, name, signal and watch callbacks all get the raw state.get(); the destructor
    // removes each before State can go.
    state->object_registration = g_dbus_connection_register_object(
        state->bus.get(), item_path, state->introspection->interfaces[0], &item_vtable, state.get(),
        nullptr, &register_error);
    if (!state->object_registration) {
        GErrorPtr owned(register_error);
        state->tell_no_tray(owned ? std::string_view(owned->message)
                                  : shell_texts().tray_not_exported);
        return;
    }
    // on_name_acquired then calls try_register; the name is per process, from the constructor.
    state->name_owner = g_bus_own_name_on_connection(state->bus.get(), state->bus_name.c_str(),
                                                     G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired,
                                                     on_name_lost, state.get(), nullptr);
    const char* host_signal_names[] = {"StatusNotifierHostRegistered",
                                       "StatusNotifierHostUnregistered"};
    for (int index = 0; index < 2; ++index) {
        state->host_signals[index] = g_dbus_connection_signal_subscribe(
            state->bus.get(), nullptr, watcher_name, host_signal_names[index], watcher_path,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_signal, state.get(), nullptr);
    }
    // The watch reports the watcher's presence at the start and on every change, so try_register
    // runs once both the name and the watcher are there.
    state->watcher_watch = g_bus_watch_name_on_connection(
        state->bus.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared,
        on_watcher_vanished, state.get(), nullptr);
}

}  // namespace

// Needs the name, the watcher and the bus. It clears the registration first, so shown() is false
// until the watcher accepts again. NO_AUTO_START keeps the bus from starting a watcher.
void TrayIcon::State::try_register() {
    if (!name_acquired || !watcher_present || !bus) return;
    registered = false;
    host_present = true;
    report_if_changed();
    g_dbus_connection_call(bus.get(), watcher_name, watcher_path, watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, watcher_timeout_ms,
                           cancellable.get(), on_registered,
                           new std::weak_ptr<State>(weak_from_this()));
}

// Reads the watcher's IsStatusNotifierHostRegistered through the standard Properties.Get;
// on_host_answer applies it.
void TrayIcon::State::ask_for_host() {
    if (!bus) return;
    g_dbus_connection_call(
        bus.get(), watcher_name, watcher_path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, watcher_timeout_ms,
        cancellable.get(), on_host_answer, new std::weak_ptr<State>(weak_from_this()));
}

TrayIcon::TrayIcon(Callbacks callbacks) : m_state(std::make_shared<State>()) {
    m_state->callbacks = std::move(callbacks);
    // Built from the process id: pid 4242 gives "org.kde.StatusNotifierItem-4242-1".
    m_state->bus_name =
        "org.kde.StatusNotifierItem-" + std::to_string(static_cast<long>(getpid())) + "-1";
}

TrayIcon::~TrayIcon() {
    State& state = *m_state;
    // Cancel first, so pending registrations and host questions end silently; the watch,
    // subscriptions, name and object are removed before State can outlive this object.
    g_cancellable_cancel(state.cancellable.get());
    if (state.watcher_watch) g_bus_unwatch_name(state.watcher_watch);
    for (guint subscription : state.host_signals) {
        if (state.bus && subscription) {
            g_dbus_connection_signal_unsubscribe(state.bus.get(), subscription);
        }
    }
    if (state.name_owner) g_bus_unown_name(state.name_owner);
    if (state.bus && state.object_registration) {
        g_dbus_connection_unregister_object(state.bus.get(), state.object_registration);
    }
    if (state.menu_root) {
        GList* children = dbusmenu_menuitem_get_children(state.menu_root.get());
        for (GList* child = children; child; child = child->next) {
            // The menu items were connected with &state as data, so only those handlers are
            // removed.
            g_signal_handlers_disconnect_by_data(child->data, &state);
        }
    }
    state.menu_server.reset();
    state.menu_root.reset();
    if (state.introspection) g_dbus_node_info_unref(state.introspection);
}

// May be called once. Texts, pixmaps and menu are set up synchronously, and everything on the bus
// follows asynchronously from on_bus. A success here does not mean the icon is shown.
Result<void> TrayIcon::create_tray(const TrayModel& model) {
    State& state = *m_state;
    if (state.created) return fail(std::string(shell_texts().tray_exists));
    state.created = true;
    state.id = std::string(model.id);
    state.title = std::string(model.title);
    state.tooltip = std::string(model.tooltip);

    // Taken from GTK's default window icons as they are at this call.
    state.pixmaps = panel_pixmaps();
    // Named only where the theme has it: a panel that finds no such icon may
    // draw a blank in its place instead of the images.
    const std::string icon_name(model.icon_name);
    if (!icon_name.empty() &&
        gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon_name.c_str())) {
        state.icon_name = icon_name;
    }

    GError* parse_error = nullptr;
    state.introspection = g_dbus_node_info_new_for_xml(item_introspection, &parse_error);
    GErrorPtr owned_parse_error(parse_error);
    if (!state.introspection) {
        return fail(
            fill(shell_texts().tray_not_created, {parse_error ? parse_error->message : ""}));
    }

    // Fixed ids (1, 2, ...) in the model's order, so the menu reads the same
    // to every panel.
    state.menu_root.reset(dbusmenu_menuitem_new_with_id(0));
    // Ids start at 1 because the root item has id 0; on_menu_item_activated maps id back to
    // entry_ids[id - 1].
    gint id = 1;
    for (const auto& entry : model.entries) {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new_with_id(id++);
        const std::string text(entry.text);
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, text.c_str());
        g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                         G_CALLBACK(on_menu_item_activated), &state);
        dbusmenu_menuitem_child_append(state.menu_root.get(), item);
        g_object_unref(item);
        state.entry_ids.emplace_back(entry.id);
    }
    // Served at menu_path, the same path the Menu property returns.
    state.menu_server.reset(dbusmenu_server_new(menu_path));
    dbusmenu_server_set_root(state.menu_server.get(), state.menu_root.get());

    // The bus fetch owns its own weak_ptr and is cancelled by the destructor.
    g_bus_get(G_BUS_TYPE_SESSION, state.cancellable.get(), on_bus,
              new std::weak_ptr<State>(m_state));
    return {};
}

std::string TrayIcon::bus_name() const { return m_state->bus_name; }

// True only between the watcher's acceptance and a loss of the name or watcher, or a new
// try_register.
bool TrayIcon::registered() const { return m_state->registered; }

// Also needs a host; see shown().
bool TrayIcon::is_shown() const { return m_state->shown(); }

}  // namespace quillmet::shell::gtk
