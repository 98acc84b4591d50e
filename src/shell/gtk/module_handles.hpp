/*
 * Deleters that let std::unique_ptr own GLib objects, errors, variants, byte buffers and g_malloc
 * memory, each releasing through the matching GLib call.
 */
#pragma once

#include <memory>

#include <gio/gio.h>
#include <glib.h>

namespace quillmet::shell::gtk {

// Owning handles for the GLib values the built-in modules keep.
struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const {
        if (error) g_error_free(error);
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
    void operator()(GVariant* value) const {
        if (value) g_variant_unref(value);
    }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const {
        if (bytes) g_bytes_unref(bytes);
    }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// No null check is needed, since g_free accepts null.
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

// Owns a heap-held source id: it removes the source only for a nonzero id, since 0 means none is
// attached, and always deletes the holder.
struct GSourceRemove {
    void operator()(guint* id) const {
        if (id && *id) g_source_remove(*id);
        delete id;
    }
};

}  // namespace quillmet::shell::gtk
