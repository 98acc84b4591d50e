/*
 * Binds global shortcuts through the desktop portal's GlobalShortcuts interface on the session
 * bus. All state lives in a shared State, and async callbacks hold it only weakly, so a reply that
 * arrives after the portal object is gone is dropped. probe reads the interface's version property
 * once and answers every listener that waited for it. bind first creates a portal session and then
 * binds one shortcut in it; each step is a Request whose Response signal carries the outcome. The
 * sessions map then routes Activated and Deactivated signals to the events, and release or
 * release_all closes sessions again.
 */
#include "shell/gtk/shortcut_portal.hpp"

#include <optional>
#include <vector>

namespace quillmet::shell::gtk {
namespace {

constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
// Ten seconds, for calls that need nothing from the user.
constexpr int portal_timeout_ms = 10000;
// Binding may wait for the user to agree in the desktop's own dialog.
constexpr int bind_timeout_ms = 120000;

}  // namespace

struct ShortcutPortal::State : std::enable_shared_from_this<ShortcutPortal::State> {
    Events events;
    std::string bus_name;
    // It is cancelled in the destructor, so calls still under way end early and their callbacks
    // find the state gone.
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    GObjectPtr<GDBusConnection> bus;
    // Empty until the portal has been asked; after that, whether the version query succeeded.
    std::optional<bool> offered;
    // Listeners that arrived while the query was under way; only the first of them starts the
    // query.
    std::vector<std::function<void(bool)>> waiting_probes;
    // Session handle by shortcut id, and the signal subscriptions held.
    std::map<std::string, std::string> sessions;
    guint activated_signal = 0;
    guint deactivated_signal = 0;
    // Counter behind token(), so each request and session of this state gets its own handle token.
    unsigned next_token = 0;

    // Each held session is closed, and the key subscriptions, which carry a raw pointer to this
    // state, are removed before the state is freed.
    ~State() {
        g_cancellable_cancel(cancellable.get());
        if (bus) {
            for (const auto& [id, session] : sessions) close_session(session);
            if (activated_signal) g_dbus_connection_signal_unsubscribe(bus.get(), activated_signal);
            if (deactivated_signal) {
                g_dbus_connection_signal_unsubscribe(bus.get(), deactivated_signal);
            }
        }
    }

    // Nothing waits for a reply and no cancellable is passed, so the Close still goes out when it
    // is sent from the destructor.
    void close_session(const std::string& session) {
        g_dbus_connection_call(
            bus.get(), bus_name.c_str(), session.c_str(), "org.freedesktop.portal.Session", "Close",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, portal_timeout_ms, nullptr, nullptr, nullptr);
    }

    void answer_probes(bool value) {
        offered = value;
        // The list is moved out before any listener runs, so no listener can change the list being
        // walked.
        auto probes = std::move(waiting_probes);
        waiting_probes.clear();
        for (auto& probe : probes) probe(value);
    }

    // Gives quillmet1, quillmet2 and so on, in call order.
    std::string token() { return "quillmet" + std::to_string(++next_token); }

    // The path the portal gives the request made with `token`: the caller's
    // unique name without its colon, dots as underscores. Its answer is
    // listened for before the call, so it cannot come unheard.
    std::string request_path(const std::string& token_text) const {
        // The +1 skips the leading colon: the unique name :1.42 gives 1_42, so the path ends in
        // /request/1_42/<token>.
        std::string sender = g_dbus_connection_get_unique_name(bus.get()) + 1;
        for (char& c : sender) {
            if (c == '.') c = '_';
        }
        return std::string(portal_path) + "/request/" + sender + "/" + token_text;
    }

    // Calls a portal method that answers through a Request's Response; `done`
    // gets the response code and results (code 2 with no results when the
    // call itself failed, with the error's text).
    void request(const char* method, GVariant* parameters, const std::string& token_text,
                 int timeout_ms,
                 std::function<void(guint32 code, GVariant* results, std::string error)> done);

    void subscribe_to_keys();
    void key_signal(const gchar* signal, GVariant* parameters);
};

namespace {

using State = ShortcutPortal::State;

// One request's outcome, shared by its Response subscription and its call's reply callback;
// whichever reports first wins.
struct PendingRequest {
    std::weak_ptr<State> state;
    guint subscription = 0;
    bool answered = false;
    std::function<void(guint32, GVariant*, std::string)> done;

    void finish(guint32 code, GVariant* results, std::string error) {
        // Both a Response and a failed call can report; only the first counts.
        if (answered) return;
        answered = true;
        if (auto alive = state.lock(); alive && alive->bus && subscription) {
            g_dbus_connection_signal_unsubscribe(alive->bus.get(), subscription);
        }
        subscription = 0;
        // done is skipped once the state is gone.
        if (state.lock()) done(code, results, std::move(error));
    }
};

}  // namespace

void State::request(const char* method, GVariant* parameters, const std::string& token_text,
                    int timeout_ms, std::function<void(guint32, GVariant*, std::string)> done) {
    // Shared, because the subscription and the call callback each hold it through a heap copy of
    // their own.
    auto pending = std::make_shared<PendingRequest>();
    pending->state = weak_from_this();
    pending->done = std::move(done);
    const std::string path = request_path(token_text);
    // Subscribing before the call means a Response sent right after the reply cannot be missed.
    pending->subscription = g_dbus_connection_signal_subscribe(
        bus.get(), bus_name.c_str(), "org.freedesktop.portal.Request", "Response", path.c_str(),
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
           GVariant* arguments, gpointer data) {
            // The copy keeps the record alive through finish, even when unsubscribing there
            // releases the subscription's own copy.
            auto held = *static_cast<std::shared_ptr<PendingRequest>*>(data);
            guint32 code = 2;
            GVariant* results = nullptr;
            g_variant_get(arguments, "(u@a{sv})", &code, &results);
            // Results are owned here and freed once finish returns, so done must not keep them.
            GVariantPtr owned(results);
            held->finish(code, results, "");
        },
        new std::shared_ptr<PendingRequest>(pending),
        [](gpointer data) { delete static_cast<std::shared_ptr<PendingRequest>*>(data); });
    // Only a failed call reports from here; a successful one just returns the request path, and
    // the outcome comes later through the Response.
    g_dbus_connection_call(
        bus.get(), bus_name.c_str(), portal_path, shortcuts_interface, method, parameters,
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout_ms, cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // This takes back the heap copy made for this callback, so it is freed on every path.
            std::unique_ptr<std::shared_ptr<PendingRequest>> held(
                static_cast<std::shared_ptr<PendingRequest>*>(data));
            GError* raw_error = nullptr;
            GVariantPtr answer(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
            GErrorPtr error(raw_error);
            // A failed call reports code 2 with the error text, and finish drops the Response
            // subscription.
            if (!answer) {
                (*held)->finish(2, nullptr, error ? error->message : "");
            }
        },
        new std::shared_ptr<PendingRequest>(pending));
}

void State::subscribe_to_keys() {
    // The state subscribes only once; both signals share one handler, which tells them apart by
    // name.
    if (activated_signal) return;
    const auto on_signal = [](GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* signal, GVariant* parameters, gpointer data) {
        // The raw state pointer stays valid only while the subscriptions exist; the destructor
        // removes them.
        static_cast<State*>(data)->key_signal(signal, parameters);
    };
    activated_signal = g_dbus_connection_signal_subscribe(
        bus.get(), bus_name.c_str(), shortcuts_interface, "Activated", portal_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
    deactivated_signal = g_dbus_connection_signal_subscribe(
        bus.get(), bus_name.c_str(), shortcuts_interface, "Deactivated", portal_path, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
}

void State::key_signal(const gchar* signal, GVariant* parameters) {
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    // The &o and &s formats borrow strings from parameters rather than copying them.
    g_variant_get_child(parameters, 0, "&o", &session);
    g_variant_get_child(parameters, 1, "&s", &id);
    // A missing id is looked up as the empty string.
    const auto found = sessions.find(id ? id : "");
    // Only a session of ours, still held, speaks for its shortcut.
    if (found == sessions.end() || found->second != (session ? session : "")) return;
    // The name is copied so that a handler which releases this shortcut does not leave it
    // dangling.
    const std::string shortcut = found->first;
    try {
        if (g_strcmp0(signal, "Activated") == 0) {
            if (events.activated) events.activated(shortcut);
        } else if (events.deactivated) {
            events.deactivated(shortcut);
        }
    } catch (...) {
        // Nothing may escape into the bus dispatch.
    }
}

ShortcutPortal::ShortcutPortal(Events events, std::string_view bus_name)
    : m_state(std::make_shared<State>()) {
    m_state->events = std::move(events);
    m_state->bus_name = std::string(bus_name);
}

ShortcutPortal::~ShortcutPortal() = default;

void ShortcutPortal::probe(std::function<void(bool)> listener) {
    State& state = *m_state;
    // Once the answer is known, the listener gets it at once, synchronously.
    if (state.offered) {
        listener(*state.offered);
        return;
    }
    state.waiting_probes.push_back(std::move(listener));
    // A query is already under way, and this listener waits for its answer.
    if (state.waiting_probes.size() > 1) return;
    if (!state.bus) {
        // The bus is fetched synchronously; if it cannot be had, offered becomes false for good.
        state.bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        if (!state.bus) {
            state.answer_probes(false);
            return;
        }
    }
    // The portal counts as offered when the interface's version can be read; any error, a missing
    // interface among them, answers false.
    g_dbus_connection_call(
        state.bus.get(), state.bus_name.c_str(), portal_path, "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", shortcuts_interface, "version"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, portal_timeout_ms, state.cancellable.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // The weak copy made for this callback is freed on every path, and the answer is
            // dropped once the state is gone.
            std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
            GError* raw_error = nullptr;
            GVariantPtr answer(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
            GErrorPtr error(raw_error);
            if (auto alive = weak->lock()) alive->answer_probes(static_cast<bool>(answer));
        },
        new std::weak_ptr<State>(m_state));
}

void ShortcutPortal::bind(const std::string& id, const std::string& description,
                          const std::string& trigger, std::function<void(Result<void>)> done) {
    State& state = *m_state;
    // The key signals are listened for before any session exists, so an Activated for the new
    // session cannot come unheard.
    state.subscribe_to_keys();
    // Two separate tokens: one names the session, the other the CreateSession request whose path
    // is watched.
    const std::string session_token = state.token();
    const std::string create_token = state.token();
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token",
                          g_variant_new_string(create_token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(session_token.c_str()));
    std::weak_ptr<State> weak = m_state;
    state.request(
        "CreateSession", g_variant_new("(a{sv})", &options), create_token, portal_timeout_ms,
        [weak, id, description, trigger, done = std::move(done)](guint32 code, GVariant* results,
                                                                 std::string error) mutable {
            auto alive = weak.lock();
            const gchar* session = nullptr;
            // Any failure reports the call's error text if there is one, or else the method's
            // name.
            if (!alive || code != 0 || !results ||
                !g_variant_lookup(results, "session_handle", "&s", &session)) {
                done(fail(error.empty() ? std::string("CreateSession") : error));
                return;
            }
            // Copied out of results, which are freed once this callback returns.
            const std::string session_handle = session;
            const std::string bind_token = alive->token();
            GVariantBuilder shortcut;
            g_variant_builder_init(&shortcut, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&shortcut, "{sv}", "description",
                                  g_variant_new_string(description.c_str()));
            g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger",
                                  g_variant_new_string(trigger.c_str()));
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
            // Holds one shortcut: its id with a description and the trigger the desktop is asked
            // to prefer. The empty string passed with it is the parent window.
            g_variant_builder_add(&list, "(s@a{sv})", id.c_str(), g_variant_builder_end(&shortcut));
            GVariantBuilder bind_options;
            g_variant_builder_init(&bind_options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&bind_options, "{sv}", "handle_token",
                                  g_variant_new_string(bind_token.c_str()));
            // Binding may wait for the user's consent, so it gets the longer timeout.
            alive->request(
                "BindShortcuts",
                g_variant_new("(o@a(sa{sv})sa{sv})", session_handle.c_str(),
                              g_variant_builder_end(&list), "", &bind_options),
                bind_token, bind_timeout_ms,
                [weak, id, session_handle, done = std::move(done)](
                    guint32 bind_code, GVariant* bound, std::string bind_error) {
                    auto state_now = weak.lock();
                    // done is not called once the state is gone.
                    if (!state_now) return;
                    GVariant* granted = bound ? g_variant_lookup_value(bound, "shortcuts",
                                                                       G_VARIANT_TYPE("a(sa{sv})"))
                                              : nullptr;
                    GVariantPtr owned(granted);
                    bool has_it = false;
                    // Success needs this id to be in the granted list, not just a zero code.
                    for (gsize index = 0; granted && index < g_variant_n_children(granted);
                         ++index) {
                        const gchar* granted_id = nullptr;
                        g_variant_get_child(granted, index, "(&s@a{sv})", &granted_id, nullptr);
                        if (g_strcmp0(granted_id, id.c_str()) == 0) has_it = true;
                    }
                    if (bind_code != 0 || !has_it) {
                        // A session that holds no granted shortcut is closed instead of being
                        // kept.
                        state_now->close_session(session_handle);
                        done(fail(bind_error.empty() ? std::string("BindShortcuts") : bind_error));
                        return;
                    }
                    // The session is stored only now, so key_signal routes its signals to this id
                    // from here on.
                    state_now->sessions[id] = session_handle;
                    done({});
                });
        });
}

void ShortcutPortal::release(const std::string& id) {
    State& state = *m_state;
    const auto found = state.sessions.find(id);
    // Unknown ids are ignored.
    if (found == state.sessions.end()) return;
    state.close_session(found->second);
    state.sessions.erase(found);
}

void ShortcutPortal::release_all() {
    State& state = *m_state;
    // Each session is closed, but the key subscriptions stay for later binds.
    for (const auto& [id, session] : state.sessions) state.close_session(session);
    state.sessions.clear();
}

}  // namespace quillmet::shell::gtk
