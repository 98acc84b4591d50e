// DesktopShell's page loading: the shown windows' pages first, the hidden
// windows' pages a moment after those have loaded (or as soon as such a
// window is shown).
#include <string>

#include "shell/gtk/desktop_shell.hpp"

namespace quillmet::shell::gtk {

void DesktopShell::start_page_loads() {
    // Every window's page runs in the one web process, whose start-up goes
    // first to what the user sees: a window that starts hidden loads its
    // page once the shown windows' pages have loaded and had a moment to
    // draw, or at once when it is shown before that.
    bool any_shown = false;
    for (auto& entry : m_windows) {
        if (entry->definition->visible) any_shown = true;
    }
    for (auto& entry : m_windows) {
        if (entry->definition->visible || !any_shown) {
            request_page(*entry);
            if (any_shown && m_first_load_handler == 0) {
                m_first_load_view = entry->view;
                m_first_load_handler = g_signal_connect(entry->view, "load-changed",
                                                        G_CALLBACK(on_first_page_loaded), this);
            }
            continue;
        }
        entry->show_handler = g_signal_connect(entry->window, "show",
                                               G_CALLBACK(on_hidden_window_shown), entry.get());
    }
}

void DesktopShell::request_page(WindowEntry& entry) {
    if (entry.page_requested || !entry.view) return;
    entry.page_requested = true;
    if (entry.show_handler != 0 && entry.window) {
        g_signal_handler_disconnect(entry.window, entry.show_handler);
    }
    entry.show_handler = 0;
    webkit_web_view_load_uri(entry.view, std::string(m_context.start_address).c_str());
}

void DesktopShell::on_hidden_window_shown(GtkWidget*, gpointer user_data) {
    auto* entry = static_cast<WindowEntry*>(user_data);
    entry->owner->request_page(*entry);
}

void DesktopShell::on_first_page_loaded(WebKitWebView* view, WebKitLoadEvent event,
                                        gpointer user_data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* shell = static_cast<DesktopShell*>(user_data);
    g_signal_handler_disconnect(view, shell->m_first_load_handler);
    shell->m_first_load_handler = 0;
    shell->m_first_load_view = nullptr;
    shell->m_deferred_load_source =
        g_timeout_add(deferred_page_delay_ms, on_deferred_page_time, shell);
}

gboolean DesktopShell::on_deferred_page_time(gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    shell->m_deferred_load_source = 0;
    for (auto& entry : shell->m_windows) shell->request_page(*entry);
    return G_SOURCE_REMOVE;
}

void DesktopShell::stop_deferred_loads() {
    if (m_deferred_load_source != 0) g_source_remove(m_deferred_load_source);
    m_deferred_load_source = 0;
    if (m_first_load_handler != 0 && m_first_load_view) {
        g_signal_handler_disconnect(m_first_load_view, m_first_load_handler);
    }
    m_first_load_handler = 0;
    m_first_load_view = nullptr;
}

}  // namespace quillmet::shell::gtk
