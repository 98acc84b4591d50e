#include "shell/gtk/notification_module.hpp"
#include "shell/shell_texts.hpp"

#include <array>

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
};

GVariant* notify_arguments(const PendingNotify& pending) {
    const NotificationRequest& request = pending.request;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(pending.desktop_entry.c_str()));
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

NotificationModule::NotificationModule(const NotificationSender& sender)
    : m_app_name(sender.app_name),
      m_app_icon(sender.app_icon),
      m_desktop_entry(sender.desktop_entry) {}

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
            auto pending = std::make_unique<PendingNotify>(
                PendingNotify{std::move(*request), std::move(call.reply), m_app_name, m_app_icon,
                              m_desktop_entry});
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
