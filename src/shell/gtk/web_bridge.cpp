#include "shell/gtk/web_bridge.hpp"
#include "shell/shell_texts.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "shell/gtk/module_handles.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {

struct WebBridge::View {
    WebBridge* owner = nullptr;
    std::string label;
    bool software_rendering = false;
    WebKitUserContentManager* manager = nullptr;  // owned: one reference
    gulong message_handler = 0;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;  // not owned; null once destroyed
    gulong load_handler = 0;
    gulong destroy_handler = 0;
    std::set<std::string, std::less<>> listening;
    MessageParts parts;
};

// The page's pending call: the reply object and the script context the
// answer is built in, both kept alive until the one answer is sent.
class WebBridge::PendingReply {
  public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, ParkedAnswers& parked,
                 std::weak_ptr<const bool> bridge_alive, std::string view_label)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(JSC_CONTEXT(g_object_ref(context))),
          m_parked(parked),
          m_bridge_alive(std::move(bridge_alive)),
          m_view_label(std::move(view_label)) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (m_reply) {
            send(error_envelope(shell_texts().no_answer));
        }
        g_object_unref(m_context);
    }

    void send(std::string envelope) {
        if (!m_reply) return;
        if (m_bridge_alive.expired()) {
            // An answer that came back from the disk thread after the bridge
            // (and the store of parked answers) went: its page is gone too.
            webkit_script_message_reply_unref(m_reply);
            m_reply = nullptr;
            return;
        }
        if (envelope.size() >= parked_answer_size) {
            envelope = parked_envelope(m_parked.park_in_parts(m_view_label, std::move(envelope)));
        }
        {
            // The envelope crosses to the web process as one string that the
            // page parses itself: handing over a JavaScript object instead
            // makes WebKit walk and copy it value by value, which takes
            // seconds for a document with a long history (measured: 5-6
            // times slower than a string). In ASCII the string stays one byte
            // a character on both sides; with any other character in it,
            // WebKit holds all of it in two.
            const std::string text = ascii_json_text(std::move(envelope));
            GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
            GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(m_context, bytes.get()));
            webkit_script_message_reply_return_value(m_reply, value.get());
        }
        webkit_script_message_reply_unref(m_reply);
        m_reply = nullptr;
    }

  private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
    ParkedAnswers& m_parked;
    std::weak_ptr<const bool> m_bridge_alive;
    std::string m_view_label;
};

namespace {

CommandReply command_reply_through(std::shared_ptr<WebBridge::PendingReply> pending) {
    return CommandReply([pending = std::move(pending)](Result<std::string> answer) {
        if (answer) {
            pending->send(success_envelope(std::move(*answer)));
        } else {
            pending->send(error_envelope(answer.error().message));
        }
    });
}

ModuleReply reply_through(std::shared_ptr<WebBridge::PendingReply> pending) {
    return ModuleReply([pending = std::move(pending)](Result<nlohmann::json> answer) {
        if (answer) {
            pending->send(success_envelope(dump_json(*answer)));
        } else {
            pending->send(error_envelope(answer.error().message));
        }
    });
}

Error invalid_event_argument(std::string_view key, std::string_view operation,
                             std::string_view reason) {
    return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(operation) +
                 "`: " + std::string(reason)};
}

Result<std::string> read_event_name(const nlohmann::json& args, std::string_view key,
                                    std::string_view operation) {
    auto found = args.find(key);
    if (found == args.end()) {
        return std::unexpected(
            invalid_event_argument(key, operation, "key '" + std::string(key) + "' not found"));
    }
    if (!found->is_string()) {
        return std::unexpected(invalid_event_argument(
            key, operation, std::string("type must be string, but is ") + found->type_name()));
    }
    std::string name = found->get<std::string>();
    if (key == "event" && !is_valid_event_name(name)) {
        return std::unexpected(invalid_event_argument(
            key, operation,
            "event names hold only letters, digits, '-', '/', ':' and '_' (1 to 256)"));
    }
    return name;
}

// The views still running their handlers of one event, and what follows
// once none is.
struct DeliveryRound {
    int views_left = 0;
    std::move_only_function<void()> after;

    void view_done() {
        if (--views_left == 0 && after) std::exchange(after, {})();
    }
};

void on_event_delivered(GObject* source, GAsyncResult* result, gpointer user_data) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    // A page that cannot take the event (still loading, no listener) simply
    // misses it, as with any other event bus.
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    if (user_data) {
        std::unique_ptr<std::shared_ptr<DeliveryRound>> round(
            static_cast<std::shared_ptr<DeliveryRound>*>(user_data));
        (*round)->view_done();
    }
}

}  // namespace

WebBridge::WebBridge(const PageInterface& page, ParkedAnswers& parked_answers)
    : m_page(page),
      m_parked_answers(parked_answers),
      m_message_signal("script-message-with-reply-received::" + std::string(page.message_handler)),
      m_event_script("return window." + std::string(page.event_function) +
                     "(name, JSON.parse(payload));") {}

WebBridge::~WebBridge() {
    if (m_compositing_handler) g_signal_handler_disconnect(m_screen, m_compositing_handler);
    for (auto& view : m_views) {
        if (view->view) {
            g_signal_handler_disconnect(view->view, view->load_handler);
            g_signal_handler_disconnect(view->view, view->destroy_handler);
        }
        if (view->manager) {
            g_signal_handler_disconnect(view->manager, view->message_handler);
            webkit_user_content_manager_unregister_script_message_handler(
                view->manager, std::string(m_page.message_handler).c_str());
            g_object_unref(view->manager);
        }
    }
}

void WebBridge::set_command_handler(CommandHandler handler) { m_commands = std::move(handler); }

void WebBridge::set_permission_check(PermissionCheck check) {
    m_permissions = check ? std::move(check) : PermissionCheck(allow_event_module_only);
}

void WebBridge::register_module(std::unique_ptr<BuiltinModule> module) {
    if (!module) return;
    std::string name(module->name());
    m_modules[name] = std::move(module);
}

void WebBridge::prepare_content_manager(WebKitUserContentManager* manager, std::string_view label,
                                        bool software_rendering) {
    auto view = std::make_unique<View>();
    view->owner = this;
    view->label = std::string(label);
    view->software_rendering = software_rendering;
    view->manager = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager));

    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, std::string(m_page.message_handler).c_str(), nullptr);
    view->message_handler = g_signal_connect(manager, m_message_signal.c_str(),
                                             G_CALLBACK(on_script_message), view.get());

    // The first view starts following the desktop's compositor for all.
    if (!m_screen && (m_screen = gdk_screen_get_default())) {
        m_composited = gdk_screen_is_composited(m_screen);
        m_compositing_handler = g_signal_connect(m_screen, "composited-changed",
                                                 G_CALLBACK(on_compositing_changed), this);
    }
    install_start_script(*view);

    m_views.push_back(std::move(view));
}

void WebBridge::attach_view(std::string_view label, GtkWindow* window, WebKitWebView* web_view) {
    View* view = find(label);
    if (!view) return;
    view->window = window;
    view->view = web_view;
    view->load_handler =
        g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), view);
    view->destroy_handler =
        g_signal_connect(web_view, "destroy", G_CALLBACK(on_view_destroyed), view);
}

WebBridge::View* WebBridge::find(std::string_view label) const {
    for (const auto& view : m_views) {
        if (view->label == label) return view.get();
    }
    return nullptr;
}

void WebBridge::install_start_script(View& view) const {
    // The label as a JSON string literal: never spliced in raw. Whether the
    // desktop composites windows goes with it, so a see-through window knows
    // from its first frame whether anything behind it shows at all, and
    // whether the page is drawn in software.
    const std::string source = "window." + std::string(m_page.window_label_global) + " = " +
                               dump_json(nlohmann::json(view.label)) + ";window." +
                               std::string(m_page.composited_global) + " = " +
                               (m_composited ? "true" : "false") + ";window." +
                               std::string(m_page.software_rendering_global) + " = " +
                               (view.software_rendering ? "true" : "false") + ";";
    webkit_user_content_manager_remove_all_scripts(view.manager);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(view.manager, script);
    webkit_user_script_unref(script);
}

void WebBridge::compositing_changed() {
    m_composited = m_screen && gdk_screen_is_composited(m_screen);
    const char* value = m_composited ? "true" : "false";
    const std::string assignment =
        "window." + std::string(m_page.composited_global) + " = " + value;
    for (auto& view : m_views) {
        install_start_script(*view);
        if (!view->view) continue;
        // The page's value is set before the event goes out, so a page that
        // starts listening in between reads the new value once it listens.
        webkit_web_view_evaluate_javascript(view->view, assignment.c_str(), -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        if (view->listening.contains("window:compositing-changed")) {
            deliver(*view, "window:compositing-changed", value);
        }
    }
}

void WebBridge::on_compositing_changed(GdkScreen*, gpointer user_data) {
    try {
        static_cast<WebBridge*>(user_data)->compositing_changed();
    } catch (...) {
        // Nothing may escape into GTK's signal emission.
    }
}

bool WebBridge::listens(std::string_view label, std::string_view event) const {
    const View* view = find(label);
    return view && view->listening.contains(event);
}

void WebBridge::emit(std::string_view event, const nlohmann::json& payload) {
    const std::string text = dump_json(payload);
    for (auto& view : m_views) {
        if (view->listening.contains(event)) deliver(*view, event, text);
    }
}

void WebBridge::emit_and_then(std::string_view event, const nlohmann::json& payload,
                              std::move_only_function<void()> after) {
    const std::string text = dump_json(payload);
    auto round = std::make_shared<DeliveryRound>();
    round->views_left = 1;
    // What the handlers posted has reached the bridge by then, but a large
    // message may still be being read: `after` follows its handover too.
    round->after = [this, after = std::move(after)]() mutable {
        after_messages_in(std::move(after));
    };
    for (auto& view : m_views) {
        if (!view->view || !view->listening.contains(event)) continue;
        ++round->views_left;
        deliver(*view, event, text, new std::shared_ptr<DeliveryRound>(round));
    }
    // Counted from one, so that no view that answers at once ends the round
    // before every view has been given the event.
    round->view_done();
}

void WebBridge::emit_retained(std::string_view event, const nlohmann::json& payload) {
    std::string text = dump_json(payload);
    for (auto& view : m_views) {
        if (view->listening.contains(event)) deliver(*view, event, text);
    }
    m_retained.insert_or_assign(std::string(event), std::move(text));
}

void WebBridge::emit_to(std::string_view label, std::string_view event,
                        const nlohmann::json& payload) {
    View* view = find(label);
    if (view && view->listening.contains(event)) deliver(*view, event, dump_json(payload));
}

ViewEventSink WebBridge::view_event_sink() {
    return [this](std::string_view label, std::string_view event, const nlohmann::json& payload) {
        emit_to(label, event, payload);
    };
}

void WebBridge::deliver(View& view, std::string_view event, const std::string& payload_json,
                        void* delivered_data) {
    if (!view.view) return;
    // Name and payload travel as arguments, so no text of theirs ever
    // becomes script source.
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    const std::string name(event);
    g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
    webkit_web_view_call_async_javascript_function(
        view.view, m_event_script.c_str(), -1, g_variant_builder_end(&builder), nullptr, nullptr,
        nullptr, on_event_delivered, delivered_data);
}

gboolean WebBridge::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer user_data) {
    auto* view = static_cast<View*>(user_data);
    try {
        view->owner->handle_message(*view, value, reply);
    } catch (...) {
        // The pending reply answers from its destructor while the exception
        // unwinds, so the page is never left waiting.
    }
    return TRUE;
}

void WebBridge::handle_message(View& view, JSCValue* value, WebKitScriptMessageReply* reply) {
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value),
                                                  m_parked_answers, m_alive, view.label);

    // The page posts its message as the JSON text of `{cmd, args}`: a string
    // crosses from the web process as one copy, where an object is walked
    // and copied value by value on both sides (seconds for a long history).
    // A message posted as a value is read as its JSON text all the same.
    // Its UTF-8 bytes are kept where the engine wrote them, never copied: for
    // an export's text that is tens of megabytes.
    GBytes* bytes = nullptr;
    if (jsc_value_is_string(value)) {
        bytes = jsc_value_to_string_as_bytes(value);
    } else if (char* json = jsc_value_to_json(value, 0)) {
        bytes = g_bytes_new_take(json, std::strlen(json));
    }
    MessageText text = MessageText::of("null");
    if (bytes) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        std::string_view json(data ? data : "", data ? size : 0);
        // A terminating NUL, where the engine counts it, is no part of the text.
        while (!json.empty() && json.back() == '\0') json.remove_suffix(1);
        text = MessageText{std::shared_ptr<const void>(bytes, g_bytes_unref), json};
    }
    std::optional<MessageText> whole = view.parts.add(std::move(text));
    if (!whole) {
        // A part answers at once; the call answers with its last part.
        pending->send(success_envelope("null"));
        return;
    }
    // Taken first, so that what waits for it follows its handover.
    struct ReleaseWaiting {
        WebBridge* bridge;
        ~ReleaseWaiting() { bridge->release_after_parts(); }
    } release{this};
    // A large message is read off this thread; every call still reaches its
    // command or module in the order it was posted.
    m_reader.take(std::move(*whole), [this, &view, pending](Result<BridgeRequest> request) mutable {
        route(view, std::move(request), std::move(pending));
    });
}

void WebBridge::after_messages_in(std::move_only_function<void()> then) {
    m_after_parts.push_back(std::move(then));
    release_after_parts();
}

void WebBridge::release_after_parts() {
    const bool underway =
        std::ranges::any_of(m_views, [](const auto& view) { return view->parts.underway(); });
    if (underway) return;
    for (auto& then : std::exchange(m_after_parts, {})) m_reader.when_handed_over(std::move(then));
}

void WebBridge::route(View& view, Result<BridgeRequest> request,
                      std::shared_ptr<PendingReply> pending) {
    if (!request) {
        pending->send(error_envelope(request.error().message));
        return;
    }
    const std::string& command = request->command;

    // Only the application's own page may call; a page from anywhere else
    // (which the navigation lock should never let in) gets nothing, and
    // neither does a view that went while its message was being read.
    const char* uri = view.view ? webkit_web_view_get_uri(view.view) : nullptr;
    if (!uri || !is_application_address(m_page.scheme, uri)) {
        pending->send(error_envelope(command_not_allowed(command).message));
        return;
    }

    if (!is_builtin_operation(command)) {
        CommandReply answer = command_reply_through(pending);
        bool known = false;
        if (m_commands) {
            try {
                known = m_commands(CallInfo{view.label}, command, std::move(request->args), answer);
            } catch (const std::exception& error) {
                known = true;
                answer(fail(fill(shell_texts().internal_error, {error.what()})));
            }
        }
        if (!known) pending->send(error_envelope(command_not_found(command).message));
        return;
    }

    if (auto allowed = m_permissions(view.label, command); !allowed) {
        pending->send(error_envelope(allowed.error().message));
        return;
    }
    const std::string_view module_name = module_of(command);
    const std::string_view operation = operation_of(command);
    if (module_name == "event") {
        handle_event_operation(view, operation, request->args, reply_through(pending));
        return;
    }
    auto module = m_modules.find(module_name);
    if (module == m_modules.end()) {
        pending->send(error_envelope(command_not_found(command).message));
        return;
    }
    ModuleCall call{view.window, view.label, reply_through(pending)};
    answer_guarded(call,
                   [&] { module->second->handle(operation, request->args, std::move(call)); });
}

void WebBridge::handle_event_operation(View& view, std::string_view operation,
                                       const nlohmann::json& args, ModuleReply reply) {
    if (operation == "listen" || operation == "unlisten") {
        auto name = read_event_name(args, "event", operation);
        if (!name) return reply.error(name.error().message);
        if (operation == "unlisten") {
            view.listening.erase(*name);
            return reply.value();
        }
        const bool newly = view.listening.insert(*name).second;
        // The page's handler is in place before it asks to listen, so the
        // state may follow the answer straight away.
        reply.value();
        if (auto retained = m_retained.find(*name); newly && retained != m_retained.end()) {
            deliver(view, *name, retained->second);
        }
        return;
    }
    if (operation == "emit" || operation == "emit_to") {
        std::string target;
        if (operation == "emit_to") {
            auto read = read_event_name(args, "target", operation);
            if (!read) return reply.error(read.error().message);
            target = std::move(*read);
        }
        auto name = read_event_name(args, "event", operation);
        if (!name) return reply.error(name.error().message);
        auto payload = args.find("payload");
        const nlohmann::json& value = payload == args.end() ? nlohmann::json() : *payload;
        if (operation == "emit") {
            emit(*name, value);
        } else {
            emit_to(target, *name, value);
        }
        return reply.value();
    }
    reply.error(command_not_found(std::string("event:") + std::string(operation)).message);
}

void WebBridge::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer user_data) {
    // A new document starts with no listeners of its own, and nothing the
    // one before it left unread is ever read.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* view = static_cast<View*>(user_data);
    view->listening.clear();
    view->parts.clear();
    view->owner->m_parked_answers.drop_view(view->label);
    view->owner->release_after_parts();
}

void WebBridge::on_view_destroyed(GtkWidget*, gpointer user_data) {
    auto* view = static_cast<View*>(user_data);
    view->view = nullptr;
    view->window = nullptr;
    view->listening.clear();
    view->parts.clear();
    view->owner->release_after_parts();
    view->owner->m_parked_answers.drop_view(view->label);
}

}  // namespace quillmet::shell::gtk
