#pragma once

// Helpers for the tests of the shell's built-in modules: GTK started once,
// the main loop run until a condition holds (with a deadline), replies
// captured, and a private connection to the test session bus on which test
// peers (notification server, tray watcher, portal) live.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "shell/gtk/module_call.hpp"

namespace quillmet::modules_test {

inline void ensure_gtk() {
    static const bool started = [] {
        gdk_set_allowed_backends("x11");
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    ASSERT_TRUE(started) << "GTK needs the test desktop (tests/support/with-desktop.sh)";
}

// Runs the main loop until `done` holds or the time is up; answers `done()`.
inline bool run_until(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
}

// Runs the loop for a while, for checks that something does not happen.
inline void run_for(std::chrono::milliseconds duration) {
    run_until([] { return false; }, duration);
}

// The answer of one module call. The answer is kept apart from this object,
// so a module that answers after a failed test gave up waiting writes into
// memory that still exists.
struct CapturedReply {
    const std::shared_ptr<std::optional<Result<nlohmann::json>>> answer_slot =
        std::make_shared<std::optional<Result<nlohmann::json>>>();
    std::optional<Result<nlohmann::json>>& answer = *answer_slot;

    shell::gtk::ModuleReply make() {
        answer_slot->reset();
        auto slot = answer_slot;
        return shell::gtk::ModuleReply(
            [slot](Result<nlohmann::json> value) { *slot = std::move(value); });
    }
    bool arrived() const { return answer_slot->has_value(); }
};

inline shell::gtk::ModuleCall make_call(GtkWindow* window, std::string label,
                                        CapturedReply& reply) {
    return shell::gtk::ModuleCall{window, std::move(label), reply.make()};
}

// Calls an operation and waits for its answer.
inline Result<nlohmann::json> call_and_wait(
    shell::gtk::BuiltinModule& module, GtkWindow* window, std::string_view operation,
    const nlohmann::json& args = nlohmann::json::object(),
    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    CapturedReply reply;
    module.handle(operation, args, make_call(window, "main", reply));
    if (!run_until([&] { return reply.arrived(); }, timeout)) {
        return fail("no answer in time");
    }
    return *reply.answer;
}

// A connection of its own to the session bus, as a separate program would
// have. Peers on it are reached through the bus daemon like real ones.
inline GDBusConnection* open_peer_connection() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        ADD_FAILURE() << (error ? error->message : "no session bus");
        if (error) g_error_free(error);
        return nullptr;
    }
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!connection) {
        ADD_FAILURE() << (error ? error->message : "cannot connect");
        if (error) g_error_free(error);
    }
    return connection;
}

// Owns a well-known name on a peer connection and waits until the bus says so.
inline guint own_name_and_wait(GDBusConnection* connection, const char* name) {
    struct Outcome {
        bool done = false;
        bool acquired = false;
    };
    // Owned by the name request, which may call back long after this returns.
    auto* outcome = new Outcome;
    const guint id = g_bus_own_name_on_connection(
        connection, name, G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) {
            auto* result = static_cast<Outcome*>(data);
            result->done = result->acquired = true;
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<Outcome*>(data)->done = true;
        },
        outcome, [](gpointer data) { delete static_cast<Outcome*>(data); });
    EXPECT_TRUE(run_until([&] { return outcome->done; })) << name;
    EXPECT_TRUE(outcome->acquired) << name;
    return id;
}

// Runs a program with an argument vector, waiting for it, and answers its
// exit status (-1 when it could not start).
inline int run_program(const std::vector<std::string>& argv) {
    std::vector<gchar*> args;
    for (const auto& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
    args.push_back(nullptr);
    gint status = -1;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                      nullptr, &status, &error)) {
        ADD_FAILURE() << (error ? error->message : "spawn failed");
        if (error) g_error_free(error);
        return -1;
    }
    return g_spawn_check_wait_status(status, nullptr) ? 0 : status;
}

// Starts a program without waiting; answers its process id (0 on failure).
inline GPid start_program(const std::vector<std::string>& argv) {
    std::vector<gchar*> args;
    for (const auto& arg : argv) args.push_back(const_cast<gchar*>(arg.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, args.data(), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                       nullptr, nullptr, &pid, &error)) {
        ADD_FAILURE() << (error ? error->message : "spawn failed");
        if (error) g_error_free(error);
        return 0;
    }
    return pid;
}

}  // namespace quillmet::modules_test

namespace quillmet::modules_test {

// A method call from a peer connection, answered while the main loop turns
// (the callee may live in this process). Null on error, with the text in
// `error_text` when given.
inline GVariant* peer_call(GDBusConnection* connection, const char* destination, const char* path,
                           const char* interface_name, const char* method, GVariant* parameters,
                           std::string* error_text = nullptr) {
    struct Outcome {
        bool done = false;
        GVariant* value = nullptr;
        std::string error;
    };
    auto outcome = std::make_shared<Outcome>();
    g_dbus_connection_call(
        connection, destination, path, interface_name, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Outcome>> held(
                static_cast<std::shared_ptr<Outcome>*>(data));
            GError* error = nullptr;
            (*held)->value =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (error) {
                (*held)->error = error->message;
                g_error_free(error);
            }
            (*held)->done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    if (!run_until([&] { return outcome->done; })) return nullptr;
    if (error_text) *error_text = outcome->error;
    return outcome->value;
}

inline bool name_has_owner(GDBusConnection* connection, const std::string& name) {
    GVariant* answer =
        peer_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()));
    if (!answer) return false;
    gboolean owned = FALSE;
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
    return owned != FALSE;
}

}  // namespace quillmet::modules_test
