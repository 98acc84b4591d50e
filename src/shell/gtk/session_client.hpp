#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <glib.h>

// libSM's connection, named here without its header.
struct _SmcConn;

namespace quillmet::shell::gtk {

// A client of an X session manager that speaks XSMP (Xfce's and the other
// X11 desktops' that are not GNOME's, which GTK itself joins over D-Bus):
// told when the session is about to end and when the program must go.
class SessionClient {
  public:
    struct Handlers {
        // The session is about to end: `done` is called once what must be
        // kept is on its way; the manager waits for it.
        std::function<void(std::move_only_function<void()> done)> session_ending;
        // The manager asks the program to end now.
        std::function<void()> die;
    };

    // Registers with the manager named by SESSION_MANAGER; none when it is
    // not set or cannot be reached (the program then runs outside the
    // session, as before). `program` and `executable` name the program to
    // the manager.
    static std::unique_ptr<SessionClient> connect(std::string_view program,
                                                  std::string_view executable, Handlers handlers);

    ~SessionClient();
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

  private:
    explicit SessionClient(Handlers handlers);

    static void on_save_yourself(_SmcConn* connection, void* data, int save_type, int shutdown,
                                 int interact_style, int fast);
    static void on_die(_SmcConn* connection, void* data);
    static void on_save_complete(_SmcConn* connection, void* data);
    static void on_shutdown_cancelled(_SmcConn* connection, void* data);
    static gboolean on_readable(gint fd, GIOCondition condition, gpointer data);

    void close();

    _SmcConn* m_connection = nullptr;
    Handlers m_handlers;
    guint m_watch = 0;
    // Tells the `done` of a save still under way that the client went.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quillmet::shell::gtk
