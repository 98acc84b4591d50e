#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/app_context.hpp"
#include "shell/bridge.hpp"
#include "shell/desktop.hpp"
#include "shell/gtk/module_call.hpp"
#include "shell/message_reader.hpp"
#include "shell/parked_answers.hpp"

namespace quillmet::shell::gtk {

// The page's message handler in every view, the event bus between the
// views, and the routing of calls to the program's commands and to the
// built-in modules (see shell/bridge.hpp for the protocol). The names the
// page uses come from the program's `PageInterface`, which must outlive the
// bridge. Answers of a megabyte or more wait in `parked_answers` for the page
// to read them from its scheme (see shell/parked_answers.hpp); the scheme's
// handler must serve the same store, which must outlive the bridge.
class WebBridge {
  public:
    WebBridge(const PageInterface& page, ParkedAnswers& parked_answers);
    ~WebBridge();
    WebBridge(const WebBridge&) = delete;
    WebBridge& operator=(const WebBridge&) = delete;

    void set_command_handler(CommandHandler handler);
    void set_permission_check(PermissionCheck check);

    // Routes `<name>:<operation>` to the module; a later module of the same
    // name replaces the earlier one.
    void register_module(std::unique_ptr<BuiltinModule> module);

    // Before the view is built on it: the message handler and the script
    // that gives the page, at document start, its window label, whether the
    // page is drawn in software (no GPU, so it can spare its motion) and
    // whether the desktop composites windows (the globals the page interface
    // names).
    // When a compositor starts or stops, every page's value is updated and
    // listening views get `window:compositing-changed` with the new bool.
    void prepare_content_manager(WebKitUserContentManager* manager, std::string_view label,
                                 bool software_rendering = false);
    // Once the view exists: ties the label to its view and window.
    void attach_view(std::string_view label, GtkWindow* window, WebKitWebView* view);

    // Events to every listening view, or to one label's view if it listens.
    void emit(std::string_view event, const nlohmann::json& payload);
    // A state rather than a moment: sent like `emit`, and kept, so that a
    // view that starts listening to the name later (a page that loads, a
    // view that mounts) gets the latest payload at once.
    void emit_retained(std::string_view event, const nlohmann::json& payload);
    void emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload);
    // Sent like `emit`; `after` runs once every listening view's page has
    // run its handlers of it (or could not take it), at once when no view
    // listens. What a handler posts before it returns reaches its command or
    // module before `after` runs, a large message read off the main thread
    // and one whose first part it posted included.
    void emit_and_then(std::string_view event, const nlohmann::json& payload,
                       std::move_only_function<void()> after);
    ViewEventSink view_event_sink();

    bool listens(std::string_view label, std::string_view event) const;

    struct View;
    class PendingReply;

  private:
    void handle_message(View& view, JSCValue* value, WebKitScriptMessageReply* reply);
    // Runs `then` once no view's message is still coming in parts and every
    // message taken has been handed over.
    void after_messages_in(std::move_only_function<void()> then);
    void release_after_parts();
    // Sends a call read from its message on to its command or module.
    void route(View& view, Result<BridgeRequest> request, std::shared_ptr<PendingReply> pending);
    void handle_event_operation(View& view, std::string_view operation, const nlohmann::json& args,
                                ModuleReply reply);
    // `delivered_data`: a round's share (`emit_and_then`), or none.
    void deliver(View& view, std::string_view event, const std::string& payload_json,
                 void* delivered_data = nullptr);
    void install_start_script(View& view) const;
    void compositing_changed();
    View* find(std::string_view label) const;

    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer user_data);
    static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer user_data);
    static void on_view_destroyed(GtkWidget* widget, gpointer user_data);
    static void on_compositing_changed(GdkScreen* screen, gpointer user_data);

    const PageInterface& m_page;
    ParkedAnswers& m_parked_answers;
    // Built once from the page's names.
    std::string m_message_signal;
    std::string m_event_script;
    CommandHandler m_commands;
    PermissionCheck m_permissions = allow_event_module_only;
    std::map<std::string, std::unique_ptr<BuiltinModule>, std::less<>> m_modules;
    std::vector<std::unique_ptr<View>> m_views;
    // The latest payload (as JSON text) of each retained event.
    std::map<std::string, std::string, std::less<>> m_retained;
    GdkScreen* m_screen = nullptr;  // not owned: the display's, alive for the run
    // Expires with the bridge: a reply that comes back later (a command's
    // work on another thread) then knows not to reach for it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    gulong m_compositing_handler = 0;
    bool m_composited = false;
    // What waits for the messages under way in parts (the program's end).
    std::vector<std::move_only_function<void()>> m_after_parts;
    // Last, so that it goes first: no message it still holds is handed over
    // to a bridge being taken apart.
    MessageReader m_reader{run_on_main_thread};
};

}  // namespace quillmet::shell::gtk
