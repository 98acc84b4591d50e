/*
 * Builds each shell window and its web view from a window definition, and sets the icon list that
 * every window shares. create_window makes and configures the GTK toplevel and records a
 * WindowEntry in the shell's list before it makes the view. It then hands the view to the bridge
 * under the window's label. create_view prepares the bridge's content manager before the view
 * exists, so the message handler and start script are in place from the first load. The first view
 * is made on the shell's web context and later ones are related to it. Entries are held by
 * unique_ptr, so the entry pointer given to signal handlers keeps its address as the list grows.
 */
#include "shell/gtk/window_creation.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/announcer.hpp"
#include "shell/gtk/desktop_shell.hpp"
#include "shell/gtk/icon_image.hpp"
#include "shell/gtk/module_handles.hpp"
#include "shell/gtk/web_view_policy.hpp"
#include "shell/window_style.hpp"

namespace quillmet::shell::gtk {
namespace {

// Records only single presses of the primary button, since double and triple clicks arrive as
// other event types. The root coordinates are truncated to int, and the event's time is kept. Any
// other press leaves the earlier record in place.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer user_data) {
    auto* entry = static_cast<DesktopShell::WindowEntry*>(user_data);
    if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
        entry->last_press =
            PointerPress{static_cast<int>(event->button), static_cast<int>(event->x_root),
                         static_cast<int>(event->y_root), event->time};
    }
    return FALSE;  // the page still gets the press
}

}  // namespace

// Each image is decoded on its own, and one that fails is left out of the list. Example: a large
// icon that decodes, plus two small PNGs of which one is broken, gives a list of two.
void set_default_icon(const shell::WindowIcon& icon) {
    // A broken icon leaves the windows without one; nothing to report. The
    // drawn small sizes go beside the large one, for the title bars, the
    // task bars and the tray to pick from.
    std::vector<GObjectPtr<GdkPixbuf>> images;
    if (GObjectPtr<GdkPixbuf> pixbuf = decode_icon(icon)) images.push_back(std::move(pixbuf));
    for (std::span<const unsigned char> png : icon.small) {
        if (GObjectPtr<GdkPixbuf> pixbuf = decode_icon(shell::WindowIcon{png, {}})) {
            images.push_back(std::move(pixbuf));
        }
    }
    if (images.empty()) return;
    GList* list = nullptr;
    // The list borrows the pixbufs held by `images`. GTK takes its own references, so freeing only
    // the list cells here is enough.
    for (const auto& image : images) list = g_list_append(list, image.get());
    gtk_window_set_default_icon_list(list);
    g_list_free(list);
}

void DesktopShell::create_window(const shell::WindowDefinition& definition) {
    auto entry = std::make_unique<WindowEntry>();
    entry->owner = this;
    entry->label = std::string(definition.label);
    // The entry keeps a pointer to the definition, so the definition must outlive the window.
    entry->definition = &definition;

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    entry->window = window;
    gtk_window_set_application(window, application());
    gtk_window_set_title(window, std::string(definition.title).c_str());
    // The role carries the label, which lets a window manager tell the program's windows apart.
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
        // Only a minimum is hinted, and no geometry widget is given, so the hint applies to the
        // whole window.
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    if (definition.transparent) {
        // A screen with no RGBA visual leaves the default visual in place. The window is still
        // marked app-paintable, so GTK does not paint a background of its own.
        if (GdkVisual* visual =
                gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window)))) {
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
    // An opaque window's colour shows before the page paints; a see-through
    // one stays clear so only the page's own shapes are drawn. The style
    // context keeps the sheet for the window's life.
    if (const std::optional<std::string> css = window_background_css(definition)) {
        GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
        // A length of -1 reads the sheet up to its terminating null. No GError is passed, so a
        // parse error goes unreported.
        gtk_css_provider_load_from_data(provider.get(), css->c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                       GTK_STYLE_PROVIDER(provider.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), entry.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), entry.get());

    WindowEntry* raw = entry.get();
    // The entry is pushed before create_view runs. For the first window, m_windows.front() is then
    // this entry with a null view, so create_view makes its view on the web context rather than as
    // a related one.
    m_windows.push_back(std::move(entry));
    raw->view = create_view(definition);
    g_signal_connect(raw->view, "button-press-event", G_CALLBACK(on_button_press), raw);
    raw->announcer = add_view_with_announcer(window, GTK_WIDGET(raw->view));
    gtk_widget_show(GTK_WIDGET(raw->view));
    // This comes last, once the view sits in the window. The bridge's prepare_content_manager has
    // already run inside create_view, as the bridge requires.
    m_bridge.attach_view(raw->label, window, raw->view);
}

WebKitWebView* DesktopShell::create_view(const shell::WindowDefinition& definition) {
    // Each view gets its own content manager. It is prepared before the view is built on it, so
    // the page's message handler and start script exist for the first load.
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    m_bridge.prepare_content_manager(content.get(), definition.label, m_software_rendering);

    // Software rendering turns hardware acceleration off entirely; otherwise the engine uses it on
    // demand. Developer extras, the inspector among them, follow the automation option.
    GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
        "hardware-acceleration-policy",
        m_software_rendering ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                             : WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND,
        "media-playback-requires-user-gesture", FALSE, "javascript-can-open-windows-automatically",
        FALSE, "enable-back-forward-navigation-gestures", FALSE, "enable-developer-extras",
        m_options.automation ? TRUE : FALSE, nullptr));
    // Autoplay is allowed, and the settings above also let media play without a user gesture.
    GObjectPtr<WebKitWebsitePolicies> policies(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

    // The first view owns the web context; the others are related to it, so
    // one web process serves every window.
    WebKitWebView* first =
        m_windows.empty() || m_windows.front()->view == nullptr ? nullptr : m_windows.front()->view;
    GtkWidget* widget = nullptr;
    // A related view shares the first view's web context and web process. Only the first view
    // names the context itself.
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

    // A transparent window, or one with no background set, gets a fully clear view, so what lies
    // behind shows through. Example: a background of (255, 128, 0, 255) becomes (1.0, about 0.502,
    // 0.0, 1.0).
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

}  // namespace quillmet::shell::gtk
