#include "shell/gtk/session_client.hpp"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <glib-unix.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quillmet::shell::gtk {
namespace {

// libICE's own answers to a broken or misbehaving manager end the process
// (exit 1). A manager that goes away only leaves the program outside the
// session: the watch sees the error from `IceProcessMessages` and closes.
void ignore_io_error(IceConn) {}
void ignore_ice_error(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void ignore_sm_error(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

void quiet_error_handlers() {
    static const bool set = [] {
        IceSetIOErrorHandler(ignore_io_error);
        IceSetErrorHandler(ignore_ice_error);
        SmcSetErrorHandler(ignore_sm_error);
        return true;
    }();
    (void)set;
}

// One property of the client, its values as libSM reads them.
struct Property {
    std::string name;
    std::string type;
    std::vector<std::string> values;
};

void set_properties(SmcConn connection, const std::vector<Property>& properties) {
    std::vector<std::vector<SmPropValue>> values(properties.size());
    std::vector<SmProp> props(properties.size());
    std::vector<SmProp*> pointers;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        for (const std::string& value : properties[i].values) {
            values[i].push_back({static_cast<int>(value.size()), const_cast<char*>(value.data())});
        }
        props[i] = {const_cast<char*>(properties[i].name.c_str()),
                    const_cast<char*>(properties[i].type.c_str()),
                    static_cast<int>(values[i].size()), values[i].data()};
        pointers.push_back(&props[i]);
    }
    SmcSetProperties(connection, static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace

std::unique_ptr<SessionClient> SessionClient::connect(std::string_view program,
                                                      std::string_view executable,
                                                      Handlers handlers) {
    if (!g_getenv("SESSION_MANAGER")) return nullptr;
    quiet_error_handlers();
    std::unique_ptr<SessionClient> client(new SessionClient(std::move(handlers)));

    SmcCallbacks callbacks{};
    callbacks.save_yourself = {on_save_yourself, client.get()};
    callbacks.die = {on_die, client.get()};
    callbacks.save_complete = {on_save_complete, client.get()};
    callbacks.shutdown_cancelled = {on_shutdown_cancelled, client.get()};
    char* client_id = nullptr;
    std::array<char, 256> error{};
    client->m_connection = SmcOpenConnection(
        nullptr, nullptr, SmProtoMajor, SmProtoMinor,
        SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
            SmcShutdownCancelledProcMask,
        &callbacks, nullptr, &client_id, static_cast<int>(error.size()), error.data());
    if (!client->m_connection) return nullptr;
    if (client_id) std::free(client_id);

    // The program starts with the session through its own autostart entry,
    // when the user asked for that; the manager is not to start it again.
    const std::string path(executable);
    set_properties(client->m_connection,
                   {{SmProgram, SmARRAY8, {std::string(program)}},
                    {SmRestartCommand, SmLISTofARRAY8, {path}},
                    {SmCloneCommand, SmLISTofARRAY8, {path}},
                    {SmUserID, SmARRAY8, {g_get_user_name()}},
                    {SmProcessID, SmARRAY8, {std::to_string(getpid())}},
                    {SmRestartStyleHint, SmCARD8, {std::string(1, char{SmRestartNever})}}});

    IceConn ice = SmcGetIceConnection(client->m_connection);
    client->m_watch = g_unix_fd_add(IceConnectionNumber(ice),
                                    static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                    on_readable, client.get());
    return client;
}

SessionClient::SessionClient(Handlers handlers) : m_handlers(std::move(handlers)) {}

SessionClient::~SessionClient() { close(); }

void SessionClient::close() {
    if (m_watch) g_source_remove(std::exchange(m_watch, 0));
    if (m_connection) SmcCloseConnection(std::exchange(m_connection, nullptr), 0, nullptr);
}

gboolean SessionClient::on_readable(gint, GIOCondition, gpointer data) {
    auto* client = static_cast<SessionClient*>(data);
    Bool replied = False;
    if (IceProcessMessages(SmcGetIceConnection(client->m_connection), nullptr, &replied) ==
        IceProcessMessagesSuccess) {
        return G_SOURCE_CONTINUE;
    }
    // The manager went: the program goes on outside the session.
    client->m_watch = 0;
    client->close();
    return G_SOURCE_REMOVE;
}

void SessionClient::on_save_yourself(SmcConn connection, SmPointer data, int, Bool shutdown, int,
                                     Bool) {
    auto* client = static_cast<SessionClient*>(data);
    // Nothing of the program is kept in the session (it restarts never):
    // a save that is not the session's end is answered at once.
    if (!shutdown || !client->m_handlers.session_ending) {
        SmcSaveYourselfDone(connection, True);
        return;
    }
    client->m_handlers.session_ending([client, alive = std::weak_ptr<bool>(client->m_alive)] {
        if (alive.lock() && client->m_connection) SmcSaveYourselfDone(client->m_connection, True);
    });
}

void SessionClient::on_die(SmcConn, SmPointer data) {
    auto* client = static_cast<SessionClient*>(data);
    if (client->m_handlers.die) client->m_handlers.die();
}

// The session's save is over; the program kept nothing back for it.
void SessionClient::on_save_complete(SmcConn, SmPointer) {}

// The session goes on after all: the pages were only told to send what
// they held, which leaves nothing to undo.
void SessionClient::on_shutdown_cancelled(SmcConn, SmPointer) {}

}  // namespace quillmet::shell::gtk
