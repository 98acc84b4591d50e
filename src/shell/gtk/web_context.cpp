// DesktopShell::create_web_context: the one web context of every view, with
// its data folders, its cache model, the page scheme and, in test builds,
// WebDriver's automation.
#include <string>

#include "files/file_operations.hpp"
#include "shell/gtk/desktop_shell.hpp"
#include "shell/gtk/page_scheme.hpp"

namespace quillmet::shell::gtk {
namespace {

#ifdef QUILLMET_AUTOMATION
GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    return GTK_WIDGET(shell->view(shell->context().main_window));
}

// WebDriver knows the program by its executable's name and version.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                           gpointer user_data) {
    const AppIdentity& identity = static_cast<DesktopShell*>(user_data)->context().identity;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(identity.executable_name).c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(identity.version_major),
                                        static_cast<guint64>(identity.version_minor),
                                        static_cast<guint64>(identity.version_patch));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), user_data);
}
#endif

}  // namespace

Result<void> DesktopShell::create_web_context() {
    const std::string identifier(m_context.identity.identifier);
    GCharPtr data_folder(
        g_build_filename(g_get_user_data_dir(), identifier.c_str(), "webview", nullptr));
    GCharPtr cache_folder(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
    // Made here, before the engine makes them open to everyone: the data
    // folder's parent is the program's own folder in the user's data home,
    // which holds the user's document too. Where they cannot be made the
    // engine does without, as it would anyway.
    (void)files::create_private_folders(data_folder.get());
    (void)files::create_private_folders(cache_folder.get());
    GObjectPtr<WebKitWebsiteDataManager> data_manager(
        webkit_website_data_manager_new("base-data-directory", data_folder.get(),
                                        "base-cache-directory", cache_folder.get(), nullptr));
    m_web_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    if (!m_web_context) return fail("the web context could not be created");

    // One local page, never a browser: keep as little cached as possible.
    webkit_web_context_set_cache_model(m_web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(m_web_context.get(), m_context.page.scheme, m_context.assets,
                         m_parked_answers,
                         [this](WebKitWebView* view) -> std::optional<std::string> {
                             for (const auto& entry : m_windows) {
                                 if (entry->view == view) return entry->label;
                             }
                             return std::nullopt;
                         });
#ifdef QUILLMET_AUTOMATION
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_web_context.get(), TRUE);
        g_signal_connect(m_web_context.get(), "automation-started",
                         G_CALLBACK(on_automation_started), this);
    }
#endif
    return {};
}

}  // namespace quillmet::shell::gtk
