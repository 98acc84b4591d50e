/*
 * Asks the instance already running under the identifier to activate, through
 * org.freedesktop.Application, and waits up to ten seconds for its reply; on failure the bus's
 * error text is returned.
 */
#include "shell/gtk/running_instance.hpp"

namespace quillmet::shell::gtk {
namespace {

// Each dot becomes a slash after a leading slash, so a.b.C gives /a/b/C.
std::string object_path_for(std::string_view identifier) {
    std::string path = "/";
    for (char c : identifier) path += c == '.' ? '/' : c;
    return path;
}

}  // namespace

Result<void> activate_running_instance(GDBusConnection* bus, const std::string& identifier) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, identifier.c_str(), object_path_for(identifier).c_str(), "org.freedesktop.Application",
        "Activate", g_variant_new("(a{sv})", nullptr), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
        nullptr, &error);
    if (!reply) {
        std::string message = error->message;
        g_error_free(error);
        return fail(std::move(message));
    }
    g_variant_unref(reply);
    return {};
}

}  // namespace quillmet::shell::gtk
