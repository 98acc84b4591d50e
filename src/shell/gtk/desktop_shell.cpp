#include "shell/gtk/desktop_shell.hpp"

#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "shell/gl_renderer.hpp"
#include "shell/gtk/builtin_modules.hpp"
#include "shell/gtk/own_environment.hpp"
#include "shell/gtk/page_scheme.hpp"
#include "shell/gtk/web_view_policy.hpp"

namespace quillmet::shell::gtk {

struct DesktopShell::WindowEntry {
    DesktopShell* owner = nullptr;
    std::string label;
    const shell::WindowDefinition* definition = nullptr;
    GtkWindow* window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* view = nullptr;
    std::optional<PointerPress> last_press;
    bool page_requested = false;
    gulong show_handler = 0;
};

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
        report("Quillmet: " + std::string(what) + ": " + error.what());
    } catch (...) {
        report("Quillmet: " + std::string(what));
    }
    return false;
}

std::string object_path_for(std::string_view identifier) {
    std::string path = "/";
    for (char c : identifier) path += c == '.' ? '/' : c;
    return path;
}

// On X11, Mesa reaches a GPU only through the DRI2 or DRI3 extension and
// NVIDIA's driver only through its own GLX; a display that offers none of
// them (a virtual or remote one) can give only software GL, which is then
// known without loading a GL driver at all. Asked on a connection of its own,
// before GTK opens the display: GDK's own opening already loads the driver
// (see `run`). A display that cannot be opened is left to GTK to report.
bool display_may_render_in_hardware() {
    Display* xdisplay = XOpenDisplay(nullptr);
    if (!xdisplay) return true;
    bool hardware = false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(xdisplay, extension, &opcode, &event, &error)) {
            hardware = true;
            break;
        }
    }
    XCloseDisplay(xdisplay);
    return hardware;
}

// Reads the GL renderer once, through a GDK GL context made on a small
// window of its own that is never shown and is destroyed at once. The probe
// must not touch a window that shows a page: a GL context made on a window
// makes GTK draw that window through GL from then on, and the view's
// drawing without compositing then never reaches the screen. No GL at all
// counts as software: there is nothing to accelerate with either.
bool renderer_is_software(bool display_may_render_in_hardware) {
    if (!display_may_render_in_hardware) return true;
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.width = 1;
    attributes.height = 1;
    GdkWindow* probe = gdk_window_new(nullptr, &attributes, 0);
    if (!probe) return true;
    bool software = true;
    GError* error = nullptr;
    if (GObjectPtr<GdkGLContext> context(gdk_window_create_gl_context(probe, &error));
        context && gdk_gl_context_realize(context.get(), &error)) {
        gdk_gl_context_make_current(context.get());
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        software = !renderer || is_software_renderer(renderer);
        gdk_gl_context_clear_current();
    }
    if (error) g_error_free(error);
    gdk_window_destroy(probe);
    return software;
}

void apply_background_css() {
    // The main window's colour shows before the page paints; the mini window
    // stays see-through so only the page's own shapes are drawn.
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(
        provider.get(),
        "window.quillmet-main { background-color: #090d16; }"
        "window.quillmet-transparent { background-color: transparent; }",
        -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void set_default_icon(const shell::WindowIcon& icon) {
    if (icon.png.empty()) return;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return;
    bool written = gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    // A broken icon leaves the windows without one; nothing to report.
    if (written && closed && pixbuf) gtk_window_set_default_icon(pixbuf);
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

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer user_data) {
    auto* entry = static_cast<DesktopShell::WindowEntry*>(user_data);
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
        entry->last_press =
            PointerPress{static_cast<int>(event->button), static_cast<int>(event->x_root),
                         static_cast<int>(event->y_root), event->time};
    }
    return FALSE;  // the page still gets the press
}

#ifdef QUILLMET_AUTOMATION
GtkWidget* on_automation_create_view(WebKitAutomationSession*, gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    return GTK_WIDGET(shell->view("main"));
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                           gpointer user_data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "quillmet");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), user_data);
}
#endif

}  // namespace

DesktopShell::DesktopShell(const shell::AppContext& context, DesktopHooks hooks,
                           DesktopOptions options)
    : m_context(context), m_hooks(std::move(hooks)), m_options(options) {
    m_bridge.set_command_handler(m_hooks.commands);
    m_bridge.set_permission_check(m_hooks.permissions);
}

DesktopShell::~DesktopShell() {
    for (guint source : m_signal_sources) g_source_remove(source);
    stop_deferred_loads();
    for (auto& entry : m_windows) {
        if (entry->window) gtk_widget_destroy(GTK_WIDGET(entry->window));
    }
    m_windows.clear();
    if (m_application) g_object_unref(m_application);
}

int DesktopShell::run() {
    const std::string identifier(m_context.identity.identifier);
    const std::string program(m_context.identity.executable_name);
    // Names the process once (WM_CLASS "quillmet", the desktop entry's
    // StartupWMClass); GLib allows only one naming per process.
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
        report(std::string("error while building Quillmet: cannot open the display ") +
               (display ? display : "(DISPLAY is not set)"));
        return exit_fatal;
    }

    // Uniqueness needs the session bus; without one the program still runs,
    // only without the check.
    GApplicationFlags flags = G_APPLICATION_DEFAULT_FLAGS;
    GError* error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        report(
            std::string("Quillmet: sin bus de sesión, se ejecuta sin comprobar otra instancia: ") +
            (error ? error->message : ""));
        if (error) g_clear_error(&error);
        flags = G_APPLICATION_NON_UNIQUE;
    }

    m_application = gtk_application_new(identifier.c_str(), flags);
    g_signal_connect(m_application, "activate", G_CALLBACK(on_activate), this);
    if (!g_application_register(G_APPLICATION(m_application), nullptr, &error)) {
        // Registering asks a running instance for its actions; an error from
        // that peer means the hand-over cannot be made.
        report(std::string(g_dbus_error_is_remote_error(error)
                               ? "Quillmet: no se pudo pasar el arranque a la instancia en marcha: "
                               : "error while building Quillmet: ") +
               error->message);
        g_error_free(error);
        return exit_fatal;
    }

    if (g_application_get_is_remote(G_APPLICATION(m_application))) {
        // Another instance runs: hand this launch over and wait for it to be
        // taken, so a failed hand-over is not reported as success.
        GVariant* reply = g_dbus_connection_call_sync(
            bus.get(), identifier.c_str(), object_path_for(identifier).c_str(),
            "org.freedesktop.Application", "Activate", g_variant_new("(a{sv})", nullptr), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        if (!reply) {
            report(
                std::string("Quillmet: no se pudo pasar el arranque a la instancia en marcha: ") +
                error->message);
            g_error_free(error);
            return exit_fatal;
        }
        g_variant_unref(reply);
        return exit_success;
    }

    // A session's end or an interrupt ends the loop like the tray's quit.
    m_signal_sources.push_back(g_unix_signal_add(SIGTERM, on_terminate_signal, this));
    m_signal_sources.push_back(g_unix_signal_add(SIGINT, on_terminate_signal, this));
    m_signal_sources.push_back(g_unix_signal_add(SIGHUP, on_terminate_signal, this));

    // No arguments reach GApplication: the program has no options.
    const int status = g_application_run(G_APPLICATION(m_application), 0, nullptr);

    if (m_hooks.exiting) guarded("al terminar", [&] { m_hooks.exiting(*this); });
    for (guint source : m_signal_sources) g_source_remove(source);
    m_signal_sources.clear();
    stop_deferred_loads();
    for (auto& entry : m_windows) {
        if (entry->window) gtk_widget_destroy(GTK_WIDGET(entry->window));
    }
    if (m_exit_code == exit_success && status != 0) return status;
    return m_exit_code;
}

void DesktopShell::on_activate(GApplication*, gpointer user_data) {
    auto* shell = static_cast<DesktopShell*>(user_data);
    if (!shell->m_started) {
        shell->m_started = true;
        guarded("al arrancar", [&] { shell->start(); });
        return;
    }
    guarded("al recibir otro arranque", [&] {
        if (shell->m_hooks.second_instance) {
            shell->m_hooks.second_instance(*shell);
        } else {
            shell->present_main_window();
        }
    });
}

void DesktopShell::fatal(std::string_view message) {
    report(message);
    m_exit_code = exit_fatal;
    g_application_quit(G_APPLICATION(m_application));
}

void DesktopShell::start() {
    const Result<void> created = create_web_context();
    // The libraries have read their once-only settings; every process
    // started from here on gets the environment without them.
    end_process_only_environment();
    if (!created) {
        fatal("error while building Quillmet: " + created.error().message);
        return;
    }
    set_default_icon(m_context.icon);
    apply_background_css();
    // Decided once, before any window exists, for every view.
    m_software_rendering = renderer_is_software(m_display_may_render_in_hardware);

    for (const shell::WindowDefinition& definition : m_context.windows) {
        create_window(definition);
    }
    if (!window("main")) {
        fatal("error while building Quillmet: no main window is defined");
        return;
    }
    m_system_theme = std::make_unique<SystemTheme>();
    install_builtin_modules(*this);

    // Setup runs before any page loads, so no call of a page can meet state
    // that is not registered yet.
    if (m_hooks.setup) {
        Result<void> prepared = fail("el paso de preparación lanzó una excepción");
        guarded("en el paso de preparación", [&] { prepared = m_hooks.setup(*this); });
        if (!prepared) {
            fatal("Quillmet: falló el paso de preparación: " + prepared.error().message);
            return;
        }
    }

    start_page_loads();
    for (auto& entry : m_windows) {
        if (!entry->definition->visible) continue;
        gtk_widget_show_all(GTK_WIDGET(entry->window));
        if (entry->definition->focused) gtk_window_present(entry->window);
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
    entry->show_handler = 0;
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

Result<void> DesktopShell::create_web_context() {
    const std::string identifier(m_context.identity.identifier);
    GCharPtr data_folder(
        g_build_filename(g_get_user_data_dir(), identifier.c_str(), "webview", nullptr));
    GCharPtr cache_folder(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
    GObjectPtr<WebKitWebsiteDataManager> data_manager(
        webkit_website_data_manager_new("base-data-directory", data_folder.get(),
                                        "base-cache-directory", cache_folder.get(), nullptr));
    m_web_context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    if (!m_web_context) return fail("the web context could not be created");

    // One local page, never a browser: keep as little cached as possible.
    webkit_web_context_set_cache_model(m_web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(m_web_context.get(), m_context.assets);
#ifdef QUILLMET_AUTOMATION
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_web_context.get(), TRUE);
        g_signal_connect(m_web_context.get(), "automation-started",
                         G_CALLBACK(on_automation_started), this);
    }
#endif
    return {};
}

void DesktopShell::create_window(const shell::WindowDefinition& definition) {
    auto entry = std::make_unique<WindowEntry>();
    entry->owner = this;
    entry->label = std::string(definition.label);
    entry->definition = &definition;

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    entry->window = window;
    gtk_window_set_application(window, m_application);
    gtk_window_set_title(window, std::string(definition.title).c_str());
    gtk_window_set_role(window, entry->label.c_str());
    gtk_window_set_default_size(window, definition.size.width, definition.size.height);
    gtk_window_set_decorated(window, definition.decorated);
    gtk_window_set_resizable(window, definition.resizable);
    if (definition.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(window, definition.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, definition.skip_taskbar);
    gtk_window_set_focus_on_map(window, definition.focused);
    if (definition.minimum_size) {
        GdkGeometry geometry{};
        geometry.min_width = definition.minimum_size->width;
        geometry.min_height = definition.minimum_size->height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window));
    if (definition.transparent) {
        if (GdkVisual* visual =
                gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window)))) {
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
        gtk_style_context_add_class(style, "quillmet-transparent");
    } else {
        gtk_style_context_add_class(style, "quillmet-main");
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), entry.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), entry.get());

    WindowEntry* raw = entry.get();
    m_windows.push_back(std::move(entry));
    raw->view = create_view(definition);
    g_signal_connect(raw->view, "button-press-event", G_CALLBACK(on_button_press), raw);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(raw->view));
    gtk_widget_show(GTK_WIDGET(raw->view));
    m_bridge.attach_view(raw->label, window, raw->view);
}

WebKitWebView* DesktopShell::create_view(const shell::WindowDefinition& definition) {
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    m_bridge.prepare_content_manager(content.get(), definition.label, m_software_rendering);

    GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
        "hardware-acceleration-policy",
        m_software_rendering ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                             : WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND,
        "media-playback-requires-user-gesture", FALSE, "javascript-can-open-windows-automatically",
        FALSE, "enable-back-forward-navigation-gestures", FALSE, "enable-developer-extras",
        m_options.automation ? TRUE : FALSE, nullptr));
    GObjectPtr<WebKitWebsitePolicies> policies(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

    // The first view owns the web context; the others are related to it, so
    // one web process serves every window.
    WebKitWebView* first =
        m_windows.empty() || m_windows.front()->view == nullptr ? nullptr : m_windows.front()->view;
    GtkWidget* widget = nullptr;
    if (first) {
        widget = GTK_WIDGET(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "related-view", first, "user-content-manager", content.get(),
            "settings", settings.get(), "website-policies", policies.get(),
            "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));
    } else {
        widget = GTK_WIDGET(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context.get(), "user-content-manager",
            content.get(), "settings", settings.get(), "website-policies", policies.get(),
            "is-controlled-by-automation", m_options.automation ? TRUE : FALSE, nullptr));
    }
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);

    GdkRGBA background{0, 0, 0, 0};
    if (definition.background && !definition.transparent) {
        background =
            GdkRGBA{definition.background->red / 255.0, definition.background->green / 255.0,
                    definition.background->blue / 255.0, definition.background->alpha / 255.0};
    }
    webkit_web_view_set_background_color(view, &background);
    apply_view_policy(view, m_context);
    return view;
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
        guarded("al anotar la ruta elegida",
                [&] { m_hooks.dialog_path_chosen(label, kind, path); });
    }
}

void DesktopShell::emit(std::string_view event, const nlohmann::json& payload) {
    m_bridge.emit(event, payload);
}

void DesktopShell::emit_to(std::string_view label, std::string_view event,
                           const nlohmann::json& payload) {
    m_bridge.emit_to(label, event, payload);
}

void DesktopShell::exit(int exit_code) {
    m_exit_code = exit_code;
    if (m_application) g_application_quit(G_APPLICATION(m_application));
}

void DesktopShell::present_main_window() {
    if (GtkWindow* mini = window("mini")) gtk_widget_hide(GTK_WIDGET(mini));
    GtkWindow* main = window("main");
    if (!main) return;
    gtk_window_deiconify(main);
    gtk_widget_show_all(GTK_WIDGET(main));
    gtk_window_present(main);
}

gboolean DesktopShell::on_delete(GtkWidget*, GdkEvent*, gpointer user_data) {
    auto* entry = static_cast<WindowEntry*>(user_data);
    DesktopShell& shell = *entry->owner;
    CloseDecision decision = CloseDecision::prevent;
    guarded("al cerrar una ventana", [&] {
        if (shell.m_hooks.close_requested) {
            decision = shell.m_hooks.close_requested(shell, entry->label);
        } else if (entry->label == "main") {
            shell.exit(exit_success);
        } else {
            shell.present_main_window();
        }
    });
    // Allowed, GTK destroys the window and the destroy handler forgets it.
    return decision == CloseDecision::allow ? FALSE : TRUE;
}

gboolean DesktopShell::on_terminate_signal(gpointer user_data) {
    static_cast<DesktopShell*>(user_data)->exit(exit_success);
    return G_SOURCE_CONTINUE;
}

}  // namespace quillmet::shell::gtk

namespace quillmet::shell {

int run_desktop(const shell::AppContext& context, DesktopHooks hooks, DesktopOptions options) {
    gtk::DesktopShell shell(context, std::move(hooks), options);
    return shell.run();
}

}  // namespace quillmet::shell
