/*
 * Tracks whether the desktop prefers a light or a dark color scheme, and tells subscribers when
 * that changes. The constructor reads GtkSettings right away and hooks their change notifications.
 * It then fetches the session bus asynchronously; once the bus arrives, it subscribes to the
 * portal's SettingChanged signal and sends one Read call. Both the signal and the Read answer go
 * to apply_portal_value, which stores the portal's preference, copies it into
 * gtk-application-prefer-dark-theme and calls recompute. recompute prefers the portal's value over
 * GtkSettings and notifies listeners only when the result differs. Bus callbacks hold a weak_ptr
 * to the shared State, so an answer that arrives after destruction does nothing.
 */
#include "shell/gtk/system_theme.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {
namespace {

constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* color_scheme_key = "color-scheme";
constexpr int portal_timeout_ms = 5000;

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr guint32 portal_prefers_dark = 1;
constexpr guint32 portal_prefers_light = 2;

// `Read` wraps the value in a variant twice (older portals) or once; the
// signal carries it once. Unwraps to the number, whatever the depth.
std::optional<guint32> portal_number(GVariant* value) {
    // Takes its own reference, so each reset() can drop an outer layer without touching the
    // caller's variant. For example, v(v(u 1)) is unwrapped twice to reach the uint32 1.
    GVariantPtr current(g_variant_ref(value));
    // At most four layers are peeled. Deeper nesting, or any type that is neither a variant nor a
    // uint32, gives nullopt, which apply_portal_value treats as no preference.
    for (int depth = 0; depth < 4; ++depth) {
        if (g_variant_is_of_type(current.get(), G_VARIANT_TYPE_UINT32)) {
            return g_variant_get_uint32(current.get());
        }
        if (!g_variant_is_of_type(current.get(), G_VARIANT_TYPE_VARIANT)) return std::nullopt;
        current.reset(g_variant_get_variant(current.get()));
    }
    return std::nullopt;
}

bool theme_name_says_dark(const char* name) {
    if (!name) return false;
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Case-insensitive substring test: "Adwaita-dark", "Yaru-Dark" and any other name containing
    // "dark" count as dark.
    return lowered.find("dark") != std::string::npos;
}

}  // namespace

std::string_view color_scheme_name(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? "dark" : "light";
}

struct SystemTheme::State {
    GtkSettings* settings = nullptr;
    gulong prefer_dark_handler = 0;
    gulong theme_name_handler = 0;
    // The app's own prefer-dark value at construction. It is written back into GtkSettings
    // whenever the portal stops giving a preference.
    gboolean original_prefer_dark = FALSE;
    // The portal's last answer, when it gave a preference.
    std::optional<ColorScheme> portal_scheme;
    // The scheme last reported; recompute notifies listeners only when it computes a different
    // one.
    ColorScheme current = ColorScheme::light;
    GObjectPtr<GDBusConnection> bus;
    guint signal_subscription = 0;
    // Cancelled by the destructor, so a pending g_bus_get or Read finishes as cancelled instead of
    // acting later.
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    // Set while apply_portal_value writes GtkSettings, so the notify handler that write triggers
    // skips its own recompute. apply_portal_value calls recompute once itself afterwards.
    bool applying = false;
    // Keyed by ids from next_listener, which starts at 1 and only grows, so one SystemTheme never
    // hands out the same id twice.
    std::map<std::size_t, Listener> listeners;
    std::size_t next_listener = 1;
    PortalStart portal_start = PortalStart::allowed;
    std::string portal_name;

    ColorScheme from_settings() const {
        gboolean prefer_dark = FALSE;
        GCharPtr theme_name;
        gchar* raw_name = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                     &raw_name, nullptr);
        theme_name.reset(raw_name);
        return prefer_dark || theme_name_says_dark(theme_name.get()) ? ColorScheme::dark
                                                                     : ColorScheme::light;
    }

    void recompute() {
        // The portal wins whenever it has a preference. from_settings runs either way, as the
        // argument of value_or, but its result is used only when portal_scheme is empty.
        const ColorScheme next = portal_scheme.value_or(from_settings());
        if (next == current) return;
        current = next;
        // A listener may unsubscribe while called: walk a copy.
        auto copy = listeners;
        for (auto& [id, listener] : copy) {
            try {
                listener(next);
            } catch (...) {
                // One failing listener must not keep the others uninformed.
            }
        }
    }

    // Any value other than 1 or 2 clears portal_scheme, and GtkSettings decide again. This
    // includes 0 (no preference) and the nullopt of an unreadable variant.
    void apply_portal_value(std::optional<guint32> value) {
        if (value == portal_prefers_dark) {
            portal_scheme = ColorScheme::dark;
        } else if (value == portal_prefers_light) {
            portal_scheme = ColorScheme::light;
        } else {
            portal_scheme.reset();
        }
        // WebKit reads GtkSettings for `prefers-color-scheme`; GTK 3 does not
        // read the portal itself.
        applying = true;
        // With a portal preference, e.g. 1 → dark, TRUE is written. Without one, the saved
        // original value is restored instead of keeping the last value the portal drove.
        const gboolean prefer_dark =
            portal_scheme ? portal_scheme == ColorScheme::dark : original_prefer_dark;
        g_object_set(settings, "gtk-application-prefer-dark-theme", prefer_dark, nullptr);
        applying = false;
        recompute();
    }
};

namespace {

using State = SystemTheme::State;

// Gets the raw State pointer; the destructor disconnects both handlers.
void on_settings_changed(GObject*, GParamSpec*, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (!state->applying) state->recompute();
}

void on_setting_changed_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar*, GVariant* parameters, gpointer data) {
    auto* weak = static_cast<std::weak_ptr<State>*>(data);
    auto state = weak->lock();
    // Parameters not shaped (ssv) are dropped. The subscription already filters on the namespace
    // as arg0, but the key is only checked below.
    if (!state || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* raw_value = nullptr;
    // The &s formats borrow the strings from parameters; the v comes with a new reference, which
    // `value` then owns.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &raw_value);
    GVariantPtr value(raw_value);
    if (g_strcmp0(name_space, appearance_namespace) != 0 || g_strcmp0(key, color_scheme_key) != 0) {
        return;
    }
    state->apply_portal_value(portal_number(value.get()));
}

// Destroy notify for the weak_ptr that the signal subscription holds on the heap; it runs when the
// subscription is removed.
void delete_weak_state(gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); }

void on_portal_read(GObject* source, GAsyncResult* result, gpointer data) {
    // Each async call gets its own heap weak_ptr; taking ownership here frees it on every path,
    // cancellation included.
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* raw_error = nullptr;
    GVariantPtr answer(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    GErrorPtr error(raw_error);
    auto state = weak->lock();
    // No portal, or one without the setting: GtkSettings decide.
    if (!state || !answer) return;
    // The reply's (v) child; portal_number peels the variant layers inside it.
    GVariantPtr value(g_variant_get_child_value(answer.get(), 0));
    state->apply_portal_value(portal_number(value.get()));
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &raw_error));
    GErrorPtr error(raw_error);
    auto state = weak->lock();
    // Without a bus the portal is never asked, and GtkSettings alone decide.
    if (!state || !bus) return;
    state->bus = std::move(bus);
    state->signal_subscription = g_dbus_connection_signal_subscribe(
        state->bus.get(), state->portal_name.c_str(), settings_interface, "SettingChanged",
        portal_path, appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed_signal,
        new std::weak_ptr<State>(state), delete_weak_state);
    // not_allowed maps to NO_AUTO_START: the Read then fails when no portal is running, instead of
    // having the bus launch one.
    const auto flags = state->portal_start == SystemTheme::PortalStart::allowed
                           ? G_DBUS_CALL_FLAGS_NONE
                           : G_DBUS_CALL_FLAGS_NO_AUTO_START;
    g_dbus_connection_call(
        state->bus.get(), state->portal_name.c_str(), portal_path, settings_interface, "Read",
        g_variant_new("(ss)", appearance_namespace, color_scheme_key), G_VARIANT_TYPE("(v)"), flags,
        portal_timeout_ms, state->cancellable.get(), on_portal_read,
        new std::weak_ptr<State>(state));
}

}  // namespace

SystemTheme::SystemTheme(PortalStart portal_start, std::string_view portal_name)
    : m_state(std::make_shared<State>()) {
    m_state->portal_start = portal_start;
    m_state->portal_name = std::string(portal_name);
    m_state->settings = gtk_settings_get_default();
    g_object_get(m_state->settings, "gtk-application-prefer-dark-theme",
                 &m_state->original_prefer_dark, nullptr);
    // Seeded from GtkSettings before any bus traffic, so current() has a value at once; the portal
    // may change it later.
    m_state->current = m_state->from_settings();
    m_state->prefer_dark_handler =
        g_signal_connect(m_state->settings, "notify::gtk-application-prefer-dark-theme",
                         G_CALLBACK(on_settings_changed), m_state.get());
    m_state->theme_name_handler = g_signal_connect(m_state->settings, "notify::gtk-theme-name",
                                                   G_CALLBACK(on_settings_changed), m_state.get());
    // The bus fetch is cancellable and gets its own weak_ptr; on_bus does the subscription and the
    // Read.
    g_bus_get(G_BUS_TYPE_SESSION, m_state->cancellable.get(), on_bus,
              new std::weak_ptr<State>(m_state));
}

SystemTheme::~SystemTheme() {
    // Cancelled first, so pending bus calls end as cancelled and their callbacks only free their
    // weak_ptrs.
    g_cancellable_cancel(m_state->cancellable.get());
    if (m_state->settings) {
        g_signal_handler_disconnect(m_state->settings, m_state->prefer_dark_handler);
        g_signal_handler_disconnect(m_state->settings, m_state->theme_name_handler);
    }
    // signal_subscription stays 0 when the bus never arrived.
    if (m_state->bus && m_state->signal_subscription) {
        g_dbus_connection_signal_unsubscribe(m_state->bus.get(), m_state->signal_subscription);
    }
}

ColorScheme SystemTheme::current() const { return m_state->current; }

std::size_t SystemTheme::subscribe(Listener listener) {
    // Post-increment: the first subscriber gets id 1.
    const std::size_t id = m_state->next_listener++;
    m_state->listeners.emplace(id, std::move(listener));
    return id;
}

// An unknown or already removed id is ignored by map::erase.
void SystemTheme::unsubscribe(std::size_t id) { m_state->listeners.erase(id); }

}  // namespace quillmet::shell::gtk
