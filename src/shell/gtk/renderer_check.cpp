#include "shell/gtk/renderer_check.hpp"

#include <X11/Xlib.h>
#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include "shell/gl_renderer.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {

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

}  // namespace quillmet::shell::gtk
