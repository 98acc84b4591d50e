/*
 * Connects handlers to a web view and hands the page's script dialogs to the shell's message
 * boxes. Navigation and new-window decisions are checked against the application's scheme. Engine
 * permission requests are denied. The context menu loses its browser entries and any separators
 * left at its ends. A terminated web process is logged, and the start address is loaded again. The
 * two handlers that need the application context get it as signal user data, so the context must
 * outlive the view.
 */
#include "shell/gtk/web_view_policy.hpp"
#include "shell/gtk/script_dialogs.hpp"
#include "shell/shell_texts.hpp"

#include <cstdio>
#include <string>

#include "shell/bridge.hpp"

namespace quillmet::shell::gtk {
namespace {

// Returning TRUE means the decision was taken here. FALSE leaves it to the engine's default
// handling, which covers other decision types such as responses and navigations to the
// application's own addresses. A new-window request is always ignored, whatever its address, since
// the page never gets a second window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    const auto* context = static_cast<const AppContext*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        // Only top-level navigation decisions reach this check. A request with no URI, or one
        // outside the application's scheme, is ignored and marked handled. An application address
        // falls through to the default handling and loads.
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!uri || !is_application_address(context->page.scheme, uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

// Every request is denied, whatever its kind, and marked handled, so the engine shows no prompt of
// its own.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

// Stock actions that navigate, stop or reload, open, save or copy links, images, frames and media,
// or open the inspector. Anything else is kept, such as text editing, spelling and custom items.
bool is_browser_entry(WebKitContextMenuAction action) {
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        case WEBKIT_CONTEXT_MENU_ACTION_STOP:
        case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            return true;
        default:
            return false;
    }
}

// Text editing entries (cut, copy, paste, spelling) stay; the browser's own
// entries make no sense in a desktop window. An empty menu is not shown.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    // The menu's own list changes as items are removed, so the walk runs over a copy. The copy
    // holds only pointers, so g_list_free frees its cells and leaves the items alone.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        if (is_browser_entry(webkit_context_menu_item_get_stock_action(entry))) {
            webkit_context_menu_remove(menu, entry);
        }
    }
    g_list_free(items);
    // Drop separators left at either end.
    for (;;) {
        guint count = webkit_context_menu_get_n_items(menu);
        if (count == 0) return TRUE;
        WebKitContextMenuItem* first = webkit_context_menu_first(menu);
        WebKitContextMenuItem* last = webkit_context_menu_last(menu);
        if (webkit_context_menu_item_is_separator(first)) {
            webkit_context_menu_remove(menu, first);
        } else if (webkit_context_menu_item_is_separator(last)) {
            webkit_context_menu_remove(menu, last);
        } else {
            return FALSE;
        }
    }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
    const auto* context = static_cast<const AppContext*>(data);
    // The document lives in the host's files, so loading the page again
    // loses nothing that was saved.
    const std::string line =
        fill(shell_texts().page_process_ended, {std::to_string(static_cast<int>(reason))});
    // The termination reason is logged as its numeric enum value, filled into the shell's text.
    std::fprintf(stderr, "%s\n", line.c_str());
    // The same view loads the start address again, so the window stays and its page starts over.
    webkit_web_view_load_uri(view, std::string(context->start_address).c_str());
}

}  // namespace

// The const_cast only fits the gpointer parameter; both handlers read the context through a const
// pointer. Calling this twice on one view would connect every handler twice.
void apply_view_policy(WebKitWebView* view, const AppContext& context) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy),
                     const_cast<AppContext*>(&context));
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     const_cast<AppContext*>(&context));
    show_script_dialogs_as_message_boxes(view);
}

}  // namespace quillmet::shell::gtk
