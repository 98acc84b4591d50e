// The start-up floor: the least a WebKitGTK program can do to show a page
// the way Quillmet shows its own. One centred 1100×720 window with the same
// background colour, one view drawn without compositing (as Quillmet draws
// where GL is software, which is the case under Xvfb), and a small page
// served from memory through a custom scheme registered as secure, as the
// program serves its page. The page has a gradient across its middle, so the
// screen watcher sees its content as soon as it is drawn. bench/startup
// starts it beside the program and reports the program against it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr const char* page = R"html(<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>floor</title>
<style>
  html, body { margin: 0; height: 100%; background: #090d16; color: #e8ecf4; font-family: sans-serif; }
  main { height: 100%; display: grid; place-items: center;
         background: linear-gradient(90deg, #1b2a4a, #7a3f9a 50%, #d06a3a); }
  h1 { font-size: 96px; font-weight: 300; margin: 0; }
</style></head>
<body><main><h1>25:00</h1></main></body></html>)html";

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(std::strlen(page)));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_unref(settings);
    const GdkRGBA background{9 / 255.0, 13 / 255.0, 22 / 255.0, 1};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(context);
    return 0;
}
