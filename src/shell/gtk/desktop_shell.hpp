#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/desktop.hpp"
#include "shell/gtk/module_handles.hpp"
#include "shell/gtk/session_client.hpp"
#include "shell/gtk/system_theme.hpp"
#include "shell/gtk/web_bridge.hpp"

// Xlib's display, named here without its header's macros.
struct _XDisplay;

namespace quillmet::shell::gtk {

// The last primary-button press on a view, from which a window move starts
// as a press on a system title bar would start it.
struct PointerPress {
    int button = 0;
    int x_root = 0;
    int y_root = 0;
    std::uint32_t time = 0;
};

// The GTK desktop: one GtkApplication unique on the session bus, the windows
// of the compiled-in definitions, one web context shared by their views, the
// page scheme and the bridge.
class DesktopShell final : public Desktop {
  public:
    DesktopShell(const shell::AppContext& context, DesktopHooks hooks, DesktopOptions options);
    ~DesktopShell() override;
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    int run();

    void emit(std::string_view event, const nlohmann::json& payload) override;
    void emit_retained(std::string_view event, const nlohmann::json& payload) override;
    void emit_to(std::string_view label, std::string_view event,
                 const nlohmann::json& payload) override;
    void exit(int exit_code) override;
    void present_main_window() override;
    SharedStateRegistry& shared_state() override { return m_shared_state; }

    // For the desktop layer's own services (window operations, modules).
    const shell::AppContext& context() const { return m_context; }
    WebBridge& bridge() { return m_bridge; }
    GtkWindow* window(std::string_view label) const;
    WebKitWebView* view(std::string_view label) const;
    GtkLabel* announcer(std::string_view label) const;
    GtkApplication* application() const { return m_application.get(); }
    std::optional<PointerPress> last_primary_press(std::string_view label) const;
    Result<void> start_dragging(std::string_view label);
    bool software_rendering() const { return m_software_rendering; }
    std::vector<std::string_view> window_labels() const;
    SystemTheme& system_theme() { return *m_system_theme; }
    // A file dialog of this window answered with this path.
    void dialog_path_chosen(std::string_view label, FileDialogKind kind, std::string_view path);
    // Runs a built-in module's file work through the program's hook, or here
    // and now without one.
    void run_file_work(std::move_only_function<void()> work);

    // One window of the definitions and its view; public for the signal
    // handlers only.
    struct WindowEntry {
        DesktopShell* owner = nullptr;
        std::string label;
        const shell::WindowDefinition* definition = nullptr;
        GtkWindow* window = nullptr;  // owned by GTK's toplevel list until destroyed
        WebKitWebView* view = nullptr;
        GtkLabel* announcer = nullptr;  // beside the view, owned by the window
        std::optional<PointerPress> last_press;
        bool page_requested = false;
        gulong show_handler = 0;
    };

  private:
    void start();
    Result<void> create_web_context();
    void create_window(const shell::WindowDefinition& definition);
    WebKitWebView* create_view(const shell::WindowDefinition& definition);
    WindowEntry* find(std::string_view label) const;
    // Writes the line to standard error and ends the run with 101; with
    // `fatal_dialog`, first shows the reason in a dialog and waits for it.
    void fatal(std::string_view line, std::string_view reason);
    void show_fatal_dialog(std::string_view reason);
    void start_page_loads();
    // Page loading (page_loading.cpp).
    void request_page(WindowEntry& entry);
    void stop_deferred_loads();

    // Registers on the session bus and hands a second launch over to the
    // instance that runs: the run's exit status, or -1 to go on and start.
    int register_or_hand_over();

    static gint on_handle_local_options(GApplication* application, GVariantDict* options,
                                        gpointer user_data);
    static void on_activate(GApplication* application, gpointer user_data);
    static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer user_data);
    static gboolean on_terminate_signal(gpointer user_data);
    static void on_query_end(GtkApplication* application, gpointer user_data);
    static int on_display_lost(::_XDisplay* display);
    static void on_window_destroyed(GtkWidget* widget, gpointer user_data);
    static void on_hidden_window_shown(GtkWidget* widget, gpointer user_data);
    static void on_first_page_loaded(WebKitWebView* view, WebKitLoadEvent event,
                                     gpointer user_data);
    static gboolean on_deferred_page_time(gpointer user_data);

    // How long after the shown windows' pages have loaded the hidden ones
    // start theirs.
    static constexpr guint deferred_page_delay_ms = 1000;
    // How long an end waits for the pages to take `program_ending_event`: a
    // page answers in milliseconds, one whose process hangs must not keep
    // the program from ending.
    static constexpr guint page_end_limit_ms = 1500;

    // Ends the loop now.
    void quit_loop();
    // Joins an XSMP session manager's session, where GTK joins none.
    void join_session();
    // Tells the pages of the end; `then` runs once they have taken it, or
    // once they had as long as an end waits for them.
    void tell_pages_of_end(std::move_only_function<void()> then);

    const shell::AppContext& m_context;
    DesktopHooks m_hooks;
    DesktopOptions m_options;
    GObjectPtr<GDBusConnection> m_session_bus;
    GObjectPtr<GtkApplication> m_application;
    // Served by the web context's scheme and filled by the bridge: declared
    // before both, so it outlives them.
    shell::ParkedAnswers m_parked_answers;
    GObjectPtr<WebKitWebContext> m_web_context;
    // Declared before the bridge: the modules the bridge owns use it.
    std::unique_ptr<SystemTheme> m_system_theme;
    WebBridge m_bridge;
    SharedStateRegistry m_shared_state;
    std::vector<std::unique_ptr<WindowEntry>> m_windows;
    std::vector<guint> m_signal_sources;
    WebKitWebView* m_first_load_view = nullptr;
    gulong m_first_load_handler = 0;
    guint m_deferred_load_source = 0;
    // Set while an end waits for the pages (`exit`), with the source that
    // ends the wait.
    bool m_ending = false;
    // Tells the callbacks that may come after the shell went that it did.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The program's part in an XSMP session, when it has one; it leaves
    // the session once the queued saves are written.
    std::unique_ptr<SessionClient> m_session_client;
    // The dialog of a start that cannot go on, while it is shown.
    GtkDialog* m_fatal_dialog = nullptr;
    bool m_started = false;
    // Read before GTK starts; until then a GPU may be there.
    bool m_display_may_render_in_hardware = true;
    bool m_software_rendering = false;
    int m_exit_code = exit_success;
};

}  // namespace quillmet::shell::gtk
