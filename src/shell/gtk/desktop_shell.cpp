#include "shell/gtk/desktop_shell.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "shell/gtk/announcer.hpp"
#include "shell/gtk/builtin_modules.hpp"
#include "shell/gtk/own_environment.hpp"
#include "shell/gtk/renderer_check.hpp"
#include "shell/gtk/running_instance.hpp"
#include "shell/gtk/user_time.hpp"
#include "shell/gtk/window_creation.hpp"
#include "shell/page_interface.hpp"
#include "shell/shell_texts.hpp"

namespace quillmet::shell::gtk {

namespace {

void report(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

// Guards a hook: nothing a hook throws may cross into GLib.
template <typename Body>
bool guarded(std::string_view what, Body&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        report(fill(shell_texts().hook_failed, {what, error.what()}));
    } catch (...) {
        report(fill(shell_texts().hook_failed_unknown, {what}));
    }
    return false;
}

bool primary_button_held(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk_window) return false;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    GdkModifierType mask{};
    gdk_window_get_device_position(gdk_window, pointer, nullptr, nullptr, &mask);
    return (mask & GDK_BUTTON1_MASK) != 0;
}

// The shell whose display Xlib reports lost; its handler has no data of
// its own. The first shell of the process that opened the display.
DesktopShell* g_display_owner = nullptr;

}  // namespace

DesktopShell::DesktopShell(const shell::AppContext& context, DesktopHooks hooks,
                           DesktopOptions options)
    : m_context(context),
      m_hooks(std::move(hooks)),
      m_options(options),
      m_bridge(context.page, m_parked_answers) {
    if (m_context.texts) use_shell_texts(*m_context.texts);
    m_bridge.set_command_handler(m_hooks.commands);
    m_bridge.set_permission_check(m_hooks.permissions);
}

DesktopShell::~DesktopShell() {
    if (g_display_owner == this) g_display_owner = nullptr;
    for (guint source : m_signal_sources) g_source_remove(source);
    stop_deferred_loads();
    for (auto& entry : m_windows) {
        if (entry->window) gtk_widget_destroy(GTK_WIDGET(entry->window));
    }
    m_windows.clear();
}

int DesktopShell::run() {
    const std::string identifier(m_context.identity.identifier);
    const std::string program(m_context.identity.executable_name);
    // Names the process once (WM_CLASS is the executable's name, as the
    // desktop entry's StartupWMClass expects); GLib allows only one naming
    // per process.
    static const bool named = [&] {
        g_set_prgname(program.c_str());
        g_set_application_name(std::string(m_context.identity.product_name).c_str());
        return true;
    }();
    (void)named;

    // WebKit's memory pressure monitor wakes every few seconds for the life
    // of the program to read the system's memory figures, so that a browser
    // full of tabs can drop caches when memory runs short. One local page
    // keeps next to nothing cached (see the cache model below), and a window
    // left in the tray would pay those wake-ups all day. Read once by WebKit,
    // before its first web process; a value already in the environment wins.
    set_own_environment("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1");

    // Window positions can only be set and read on X11; under Wayland the
    // program runs through XWayland.
    gdk_set_allowed_backends("x11");
    // GDK asks the X server for GLX as it opens the display, which loads the
    // GL driver (on a display without a GPU, Mesa's software driver and
    // LLVM: about 25 MB and a good part of the start-up before any page can
    // load, in this process and again in the web process, which starts GTK
    // too). Nothing here draws through GDK's GL where GL can only be software
    // (the views then draw without compositing), so on such a display GDK is
    // told to leave GL alone; a GDK_GL setting already in the environment
    // wins.
    m_display_may_render_in_hardware = display_may_render_in_hardware();
    if (!m_display_may_render_in_hardware) {
        set_own_environment("GDK_GL", "disable");
        // WebKit opens an EGL display in this process as its web context is
        // made, only to learn how frames could reach a GL compositor; where
        // GL is software the views draw without compositing, and that EGL
        // display costs Mesa's software driver and LLVM here (a good 100 ms
        // on the way to the first page and some 25 MB). No EGL vendor while
        // the context is made leaves this process without EGL; the web
        // processes, which need it, start after the setting is taken out
        // again (see `start`). A vendor list the user set is kept.
        set_process_only_environment("__EGL_VENDOR_LIBRARY_FILENAMES", "");
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        report(fill(shell_texts().cannot_open_display,
                    {display ? std::string_view(display) : shell_texts().display_not_set}));
        return exit_fatal;
    }
    // GDK's own answer to a broken X connection ends the process at once,
    // with saves still queued; the program gets to write them first.
    if (!g_display_owner && GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        g_display_owner = this;
        XSetIOErrorHandler(on_display_lost);
    }

    // Uniqueness needs the session bus; without one the program still runs,
    // only without the check.
    GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
    GError* error = nullptr;
    m_session_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!m_session_bus) {
        report(fill(shell_texts().no_session_bus, {error ? error->message : ""}));
        if (error) g_clear_error(&error);
        flags = G_APPLICATION_NON_UNIQUE;
    }

    m_application.reset(gtk_application_new(identifier.c_str(), flags));
    // A client of the session manager: the end of the session ends the
    // program in order (GTK quits the loop on the manager's EndSession)
    // instead of leaving it to die with the display.
    g_object_set(application(), "register-session", TRUE, nullptr);
    g_signal_connect(application(), "query-end", G_CALLBACK(on_query_end), this);
    g_signal_connect(application(), "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(application(), "handle-local-options", G_CALLBACK(on_handle_local_options),
                     this);

    // No arguments reach GApplication: the program has no options. The run
    // registers, hands over or starts (see `register_or_hand_over`), and its
    // end takes the registration off the bus on every path.
    const int status = g_application_run(G_APPLICATION(application()), 0, nullptr);
    // A launch that handed over, or could not register, started nothing.
    if (!m_started) return status;

    if (m_hooks.exiting) guarded(shell_texts().at_exit, [&] { m_hooks.exiting(*this); });
    m_session_client.reset();
    for (guint source : m_signal_sources) g_source_remove(source);
    m_signal_sources.clear();
    stop_deferred_loads();
    for (auto& entry : m_windows) {
        if (entry->window) gtk_widget_destroy(GTK_WIDGET(entry->window));
    }
    if (m_exit_code == exit_success && status != 0) return status;
    return m_exit_code;
}

gint DesktopShell::on_handle_local_options(GApplication*, GVariantDict*, gpointer user_data) {
    return static_cast<DesktopShell*>(user_data)->register_or_hand_over();
}

int DesktopShell::register_or_hand_over() {
    // A session's end or an interrupt ends the loop like the tray's quit,
    // and closes the dialog of a start that cannot go on: in place from here
    // on, since registering may already show that dialog.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        m_signal_sources.push_back(g_unix_signal_add(signal, on_terminate_signal, this));
    }
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(application()), nullptr, &error)) {
        // Registering asks a running instance for its actions; an error from
        // that peer means the hand-over cannot be made.
        const bool remote = g_dbus_error_is_remote_error(error);
        report(fill(remote ? shell_texts().hand_over_failed : shell_texts().build_failed,
                    {error->message}));
        show_fatal_dialog(remote ? fill(shell_texts().hand_over_failed_reason, {error->message})
                                 : std::string(error->message));
        g_error_free(error);
        return exit_fatal;
    }

    if (g_application_get_is_remote(G_APPLICATION(application()))) {
        // Another instance runs: hand this launch over and wait for it to be
        // taken, so a failed hand-over is not reported as success.
        const Result<void> handed = activate_running_instance(
            m_session_bus.get(), std::string(m_context.identity.identifier));
        if (!handed) {
            report(fill(shell_texts().hand_over_failed, {handed.error().message}));
            show_fatal_dialog(
                fill(shell_texts().hand_over_failed_reason, {handed.error().message}));
            return exit_fatal;
        }
        return exit_success;
    }

    // Go on with the run, which activates this instance.
    return -1;
}

void DesktopShell::on_activate(GApplication*, gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    if (!shell->m_started) {
        shell->m_started = true;
        guarded(shell_texts().at_start, [&] { shell->start(); });
        return;
    }
    guarded(shell_texts().at_second_launch, [&] {
        if (shell->m_hooks.second_instance) {
            shell->m_hooks.second_instance(*shell);
        } else {
            shell->present_main_window();
        }
    });
}

void DesktopShell::show_fatal_dialog(std::string_view reason) {
    if (!m_options.fatal_dialog) return;
    struct WidgetDestroy {
        void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
    };
    struct ListFree {
        void operator()(GList* list) const { g_list_free(list); }
    };
    const std::string heading(shell_texts().fatal_dialog_heading);
    const std::unique_ptr<GtkWidget, WidgetDestroy> dialog(gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", heading.c_str()));
    const std::string title(shell_texts().fatal_dialog_title);
    const std::string detail(reason);
    gtk_window_set_title(GTK_WINDOW(dialog.get()), title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog.get()), "%s",
                                             detail.c_str());
    // A path in the text can be copied from the dialog.
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog.get()));
    const std::unique_ptr<GList, ListFree> labels(gtk_container_get_children(GTK_CONTAINER(area)));
    for (GList* item = labels.get(); item; item = item->next) {
        if (GTK_IS_LABEL(item->data)) gtk_label_set_selectable(GTK_LABEL(item->data), TRUE);
    }
    gtk_window_set_position(GTK_WINDOW(dialog.get()), GTK_WIN_POS_CENTER);
    // Waits here, in a loop of its own, until the user closes it or a
    // signal asks the program to end (`on_terminate_signal`).
    m_fatal_dialog = GTK_DIALOG(dialog.get());
    gtk_dialog_run(m_fatal_dialog);
    m_fatal_dialog = nullptr;
}

void DesktopShell::fatal(std::string_view line, std::string_view reason) {
    report(line);
    m_exit_code = exit_fatal;
    show_fatal_dialog(reason);
    g_application_quit(G_APPLICATION(application()));
}

void DesktopShell::start() {
    // The names go into scripts and the scheme registration as they are.
    if (const Result<void> names = check_page_interface(m_context.page); !names) {
        end_process_only_environment();
        fatal(fill(shell_texts().build_failed, {names.error().message}), names.error().message);
        return;
    }
    const Result<void> created = create_web_context();
    // The libraries have read their once-only settings; every process
    // started from here on gets the environment without them.
    end_process_only_environment();
    if (!created) {
        fatal(fill(shell_texts().build_failed, {created.error().message}), created.error().message);
        return;
    }
    set_default_icon(m_context.icon);
    // Decided once, before any window exists, for every view.
    m_software_rendering = renderer_is_software(m_display_may_render_in_hardware);

    for (const shell::WindowDefinition& definition : m_context.windows) {
        create_window(definition);
    }
    if (!window(m_context.main_window)) {
        fatal(fill(shell_texts().build_failed, {"no main window is defined"}),
              "no main window is defined");
        return;
    }
    m_system_theme = std::make_unique<SystemTheme>();
    install_builtin_modules(*this);

    // Setup runs before any page loads, so no call of a page can meet state
    // that is not registered yet.
    if (m_hooks.setup) {
        Result<void> prepared = fail(std::string(shell_texts().setup_threw));
        guarded(shell_texts().at_setup, [&] { prepared = m_hooks.setup(*this); });
        if (!prepared) {
            fatal(fill(shell_texts().setup_failed, {prepared.error().message}),
                  prepared.error().message);
            return;
        }
    }

    join_session();
    start_page_loads();
    for (auto& entry : m_windows) {
        if (!entry->definition->visible) continue;
        gtk_widget_show_all(GTK_WIDGET(entry->window));
        if (entry->definition->focused) gtk_window_present(entry->window);
    }
}

void DesktopShell::on_window_destroyed(GtkWidget*, gpointer user_data) {
    auto* entry = static_cast<WindowEntry*>(user_data);
    DesktopShell& shell = *entry->owner;
    if (entry->view && entry->view == shell.m_first_load_view) {
        // The view takes its handlers with it.
        shell.m_first_load_view = nullptr;
        shell.m_first_load_handler = 0;
    }
    entry->window = nullptr;
    entry->view = nullptr;
    entry->announcer = nullptr;
    entry->show_handler = 0;
}

DesktopShell::WindowEntry* DesktopShell::find(std::string_view label) const {
    for (const auto& entry : m_windows) {
        if (entry->label == label && entry->window) return entry.get();
    }
    return nullptr;
}

GtkWindow* DesktopShell::window(std::string_view label) const {
    WindowEntry* entry = find(label);
    return entry ? entry->window : nullptr;
}

WebKitWebView* DesktopShell::view(std::string_view label) const {
    WindowEntry* entry = find(label);
    return entry ? entry->view : nullptr;
}

GtkLabel* DesktopShell::announcer(std::string_view label) const {
    WindowEntry* entry = find(label);
    return entry ? entry->announcer : nullptr;
}

std::optional<PointerPress> DesktopShell::last_primary_press(std::string_view label) const {
    WindowEntry* entry = find(label);
    return entry ? entry->last_press : std::nullopt;
}

Result<void> DesktopShell::start_dragging(std::string_view label) {
    WindowEntry* entry = find(label);
    if (!entry) return fail("window not found");
    if (!entry->last_press) return fail("no pointer press to drag from");
    // A quick click is released before the page's call arrives. It has
    // nothing to move, and a move begun now would wait for the next press:
    // the window manager would take the second press of a double click.
    if (!primary_button_held(entry->window)) return {};
    const PointerPress& press = *entry->last_press;
    gtk_window_begin_move_drag(entry->window, press.button, press.x_root, press.y_root, press.time);
    return {};
}

std::vector<std::string_view> DesktopShell::window_labels() const {
    std::vector<std::string_view> labels;
    for (const auto& entry : m_windows) {
        if (entry->window) labels.push_back(entry->label);
    }
    return labels;
}

void DesktopShell::dialog_path_chosen(std::string_view label, FileDialogKind kind,
                                      std::string_view path) {
    if (m_hooks.dialog_path_chosen) {
        guarded(shell_texts().at_dialog_path,
                [&] { m_hooks.dialog_path_chosen(label, kind, path); });
    }
}

void DesktopShell::run_file_work(std::move_only_function<void()> work) {
    if (m_hooks.file_work) {
        m_hooks.file_work(std::move(work));
    } else {
        work();
    }
}

void DesktopShell::emit(std::string_view event, const nlohmann::json& payload) {
    m_bridge.emit(event, payload);
}

void DesktopShell::emit_retained(std::string_view event, const nlohmann::json& payload) {
    m_bridge.emit_retained(event, payload);
}

void DesktopShell::emit_to(std::string_view label, std::string_view event,
                           const nlohmann::json& payload) {
    m_bridge.emit_to(label, event, payload);
}

void DesktopShell::exit(int exit_code) {
    m_exit_code = exit_code;
    if (!m_application) return;
    // Asked again while the pages are told (a second interrupt): now.
    if (m_ending || !m_started) {
        quit_loop();
        return;
    }
    // The pages hear of the end first: a save a page holds back (the
    // timer's, behind a save under way) goes out, and reaches the disk
    // queue before the loop ends.
    m_ending = true;
    tell_pages_of_end([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock()) quit_loop();
    });
}

void DesktopShell::quit_loop() {
    if (m_application) g_application_quit(G_APPLICATION(application()));
}

void DesktopShell::on_query_end(GtkApplication*, gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    // The session is about to end: GTK answers the manager as soon as this
    // returns, and on the manager's EndSession quits the loop, so what the
    // pages hold back must reach the bridge before this returns. Their
    // answer takes milliseconds; the wait runs the loop for it, at most as
    // long as any end waits for them.
    // `told` outlives the wait: the step runs once, and this returns only after it.
    bool told = false;
    shell->tell_pages_of_end([&told] { told = true; });
    while (!told) g_main_context_iteration(nullptr, TRUE);
}

void DesktopShell::join_session() {
    // No session manager named: no client to make, and no reason to ask the
    // bus (a blocking round trip) at every start.
    if (!g_getenv("SESSION_MANAGER")) return;
    // Under GNOME's session manager GTK is its client already
    // (`register-session`); that manager speaks XSMP too, for older
    // programs, and must not count this one twice.
    if (m_session_bus) {
        GVariant* owned = g_dbus_connection_call_sync(
            m_session_bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.gnome.SessionManager"), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        gboolean gnome = FALSE;
        if (owned) {
            g_variant_get(owned, "(b)", &gnome);
            g_variant_unref(owned);
        }
        if (gnome) return;
    }
    std::error_code no_path;
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", no_path);
    SessionClient::Handlers handlers;
    handlers.session_ending = [this](std::move_only_function<void()> done) {
        tell_pages_of_end(std::move(done));
    };
    // Ends as a close does: the pages told, the queued saves written, 0.
    handlers.die = [this] { exit(exit_success); };
    m_session_client =
        SessionClient::connect(m_context.identity.product_name, executable, std::move(handlers));
}

void DesktopShell::tell_pages_of_end(std::move_only_function<void()> then) {
    // Whichever comes first, the pages' answer or the limit, runs `then`.
    struct Wait {
        std::move_only_function<void()> then;
        guint limit = 0;
        void over() {
            if (limit) g_source_remove(std::exchange(limit, 0));
            if (then) std::exchange(then, {})();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->then = std::move(then);
    wait->limit = g_timeout_add_full(
        G_PRIORITY_DEFAULT, page_end_limit_ms,
        [](gpointer data) {
            auto& shared = *static_cast<std::shared_ptr<Wait>*>(data);
            shared->limit = 0;
            shared->over();
            return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Wait>(wait),
        [](gpointer data) { delete static_cast<std::shared_ptr<Wait>*>(data); });
    m_bridge.emit_and_then(program_ending_event, nullptr, [wait] { wait->over(); });
}

int DesktopShell::on_display_lost(::_XDisplay* display) {
    DesktopShell* shell = g_display_owner;
    if (shell && shell->m_hooks.display_lost) {
        guarded(shell_texts().at_exit, [&] { shell->m_hooks.display_lost(); });
    }
    const char* name = display ? DisplayString(display) : nullptr;
    report(fill(shell_texts().display_lost, {name ? std::string_view(name) : ""}));
    // Nothing can be drawn or asked of the windows any more, and the rest
    // of the process (GTK, WebKit) still believes in the display: ending
    // here, as GDK itself would, with its status.
    _exit(1);
}

void DesktopShell::present_main_window() {
    for (const auto& entry : m_windows) {
        if (entry->window && entry->definition->hidden_when_main_presented &&
            entry->label != m_context.main_window) {
            gtk_widget_hide(GTK_WIDGET(entry->window));
        }
    }
    GtkWindow* main = window(m_context.main_window);
    if (!main) return;
    gtk_window_deiconify(main);
    if (GtkWidget* view = web_view_of(main)) gtk_widget_show_all(view);
    present_for_user(main);
}

gboolean DesktopShell::on_delete(GtkWidget*, GdkEvent*, gpointer user_data) {
    auto* entry = static_cast<WindowEntry*>(user_data);
    DesktopShell& shell = *entry->owner;
    CloseDecision decision = CloseDecision::prevent;
    guarded(shell_texts().at_close, [&] {
        if (shell.m_hooks.close_requested) {
            decision = shell.m_hooks.close_requested(shell, entry->label);
        } else if (entry->label == shell.m_context.main_window) {
            shell.exit(exit_success);
        } else {
            shell.present_main_window();
        }
    });
    // Allowed, GTK destroys the window and the destroy handler forgets it.
    return decision == CloseDecision::allow ? FALSE : TRUE;
}

gboolean DesktopShell::on_terminate_signal(gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    if (shell->m_fatal_dialog) {
        // The start has already failed: the dialog closes as if the user
        // closed it, and the run ends with the failure's code.
        gtk_dialog_response(shell->m_fatal_dialog, GTK_RESPONSE_DELETE_EVENT);
    } else {
        shell->exit(exit_success);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace quillmet::shell::gtk

namespace quillmet::shell {

int run_desktop(const shell::AppContext& context, DesktopHooks hooks, DesktopOptions options) {
    gtk::DesktopShell shell(context, std::move(hooks), options);
    return shell.run();
}

}  // namespace quillmet::shell
