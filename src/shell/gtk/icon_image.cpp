#include "shell/gtk/icon_image.hpp"

namespace quillmet::shell::gtk {

GObjectPtr<GdkPixbuf> decode_icon(const WindowIcon& icon) {
    if (icon.png.empty()) return {};
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return {};
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || !pixbuf) return {};
    // The loader owns the image it hands out; the caller gets a reference of
    // its own.
    return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf)));
}

}  // namespace quillmet::shell::gtk
