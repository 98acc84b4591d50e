#include "shell/gtk/notification_module.hpp"
#include "shell/shell_texts.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>

#include "shell/gtk/icon_image.hpp"
#include "shell/gtk/module_handles.hpp"
#include "shell/notification_request.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {
namespace {

// The sender's names travel with the call: the answer may come after the
// module is gone.
struct PendingNotify {
    NotificationRequest request;
    ModuleReply reply;
    std::string app_name;
    std::string app_icon;
    std::string desktop_entry;
    // The icon as pixels, or empty when the server can find it by name.
    GVariantPtr icon_image;
};

// Notification servers draw the image at 64 pixels or less on a normal
// screen; 128 stays sharp on a doubled one and keeps each call small.
constexpr int largest_icon_side = 128;

// The `image-data` hint's value, `(iiibiiay)`: width, height, row stride,
// alpha, bits per sample, channels and the rows of pixels.
GVariantPtr image_data_of(GdkPixbuf* icon) {
    const int width = gdk_pixbuf_get_width(icon);
    const int height = gdk_pixbuf_get_height(icon);
    const int longest = std::max(width, height);
    GObjectPtr<GdkPixbuf> scaled;
    if (longest > largest_icon_side) {
        scaled.reset(gdk_pixbuf_scale_simple(icon, std::max(1, width * largest_icon_side / longest),
                                             std::max(1, height * largest_icon_side / longest),
                                             GDK_INTERP_HYPER));
        if (!scaled) return {};
        icon = scaled.get();
    }
    GBytesPtr pixels(gdk_pixbuf_read_pixel_bytes(icon));
    GVariant* data = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, pixels.get(), TRUE);
    return GVariantPtr(g_variant_ref_sink(g_variant_new(
        "(iiibii@ay)", gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon),
        gdk_pixbuf_get_rowstride(icon), gdk_pixbuf_get_has_alpha(icon),
        gdk_pixbuf_get_bits_per_sample(icon), gdk_pixbuf_get_n_channels(icon), data)));
}

GVariant* notify_arguments(const PendingNotify& pending) {
    const NotificationRequest& request = pending.request;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(pending.desktop_entry.c_str()));
    if (pending.icon_image) {
        g_variant_builder_add(&hints, "{sv}", "image-data", pending.icon_image.get());
    }
    if (request.silent) {
        g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    }
    return g_variant_new("(susssasa{sv}i)", pending.app_name.c_str(), 0u, pending.app_icon.c_str(),
                         request.summary.c_str(), request.body_markup.c_str(), &actions, &hints,
                         -1);
}

void on_notify_answered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
    GError* raw_error = nullptr;
    GVariantPtr answer(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
    GErrorPtr error(raw_error);
    if (!answer) {
        pending->reply.error(fill(shell_texts().notification_failed,
                                  {error ? error->message : shell_texts().notification_no_answer}));
        return;
    }
    pending->reply.value(nullptr);
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
    GError* raw_error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &raw_error));
    GErrorPtr error(raw_error);
    if (!bus) {
        pending->reply.error(fill(shell_texts().notification_failed,
                                  {error ? error->message : shell_texts().notification_no_bus}));
        return;
    }
    GVariant* arguments = notify_arguments(*pending);
    g_dbus_connection_call(bus.get(), "org.freedesktop.Notifications",
                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                           "Notify", arguments, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                           NotificationModule::call_timeout_ms, nullptr, on_notify_answered,
                           pending.release());
}

constexpr std::array<std::string_view, 3> list_operations = {"get_active", "get_pending",
                                                             "list_channels"};
constexpr std::array<std::string_view, 8> empty_operations = {"batch",
                                                              "cancel",
                                                              "create_channel",
                                                              "delete_channel",
                                                              "register_action_types",
                                                              "register_listener",
                                                              "remove_active",
                                                              "remove_listener"};

bool contains(auto& names, std::string_view name) {
    for (const auto candidate : names) {
        if (candidate == name) return true;
    }
    return false;
}

}  // namespace

NotificationModule::NotificationModule(const NotificationSender& sender, const WindowIcon& icon)
    : m_app_name(sender.app_name),
      m_app_icon(sender.app_icon),
      m_desktop_entry(sender.desktop_entry),
      m_icon(icon) {
    // Asking the theme loads it from disk, and decoding and scaling the icon
    // take a few milliseconds more: done at the first notification they held
    // up the main thread at a phase's end, and at once they would hold up
    // the start. They are done once the start is over, at a quiet moment.
    m_prepare_source =
        g_timeout_add_seconds_full(G_PRIORITY_LOW, prepare_delay_s, on_prepare_time, this, nullptr);
}

NotificationModule::~NotificationModule() {
    if (m_prepare_source != 0) g_source_remove(m_prepare_source);
    if (m_theme_changed != 0) g_signal_handler_disconnect(m_theme, m_theme_changed);
}

gboolean NotificationModule::on_prepare_time(gpointer module) {
    auto* self = static_cast<NotificationModule*>(module);
    self->m_prepare_source = 0;
    (void)self->icon_image();
    return G_SOURCE_REMOVE;
}

void NotificationModule::on_theme_changed(GtkIconTheme*, gpointer module) {
    // An icon of the program's name may have been installed or removed.
    static_cast<NotificationModule*>(module)->m_theme_has_icon.reset();
}

GVariant* NotificationModule::icon_image() {
    if (!m_theme_has_icon) {
        // Without a screen there is no theme to ask, and the image goes.
        GdkScreen* screen = gdk_screen_get_default();
        if (screen && m_theme_changed == 0) {
            m_theme = gtk_icon_theme_get_for_screen(screen);
            m_theme_changed =
                g_signal_connect(m_theme, "changed", G_CALLBACK(on_theme_changed), this);
        }
        m_theme_has_icon = screen && !m_app_icon.empty() &&
                           gtk_icon_theme_has_icon(m_theme, m_app_icon.c_str()) != FALSE;
    }
    // A program run from its build folder or a portable folder has no icon
    // of its name in the theme, and the server would show none.
    if (*m_theme_has_icon) return nullptr;
    if (!m_image_made) {
        m_image_made = true;
        if (GObjectPtr<GdkPixbuf> icon = decode_icon(m_icon)) m_image = image_data_of(icon.get());
    }
    return m_image.get();
}

void NotificationModule::handle(std::string_view operation, const nlohmann::json& args,
                                ModuleCall call) {
    answer_guarded(call, [&] {
        const std::string command = "notification:" + std::string(operation);
        if (operation == "notify" || operation == "show") {
            auto request = read_notification_request(command, args);
            if (!request) {
                call.reply.error(request.error().message);
                return;
            }
            GVariant* image = icon_image();
            auto pending = std::make_unique<PendingNotify>(PendingNotify{
                std::move(*request), std::move(call.reply), m_app_name, m_app_icon, m_desktop_entry,
                GVariantPtr(image ? g_variant_ref(image) : nullptr)});
            g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, pending.release());
        } else if (operation == "is_permission_granted") {
            call.reply.value(true);
        } else if (operation == "request_permission" || operation == "permission_state" ||
                   operation == "check_permissions") {
            call.reply.value("granted");
        } else if (contains(list_operations, operation)) {
            call.reply.value(nlohmann::json::array());
        } else if (contains(empty_operations, operation)) {
            call.reply.value(nullptr);
        } else {
            call.reply.error(command_not_found(command).message);
        }
    });
}

}  // namespace quillmet::shell::gtk
