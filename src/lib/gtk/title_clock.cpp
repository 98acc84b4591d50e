#include "lib/gtk/title_clock.hpp"

#include <cstdint>
#include <cstring>

#include "lib/gtk/callback_guard.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::gtk {
namespace {

using shell::gtk::GCharPtr;
using Watched = GtkHostServices::Watched;

gboolean on_title_clock(gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    watched->title_source = 0;
    guarded("al avanzar el reloj del título", [&] { advance_counting_title(*watched); });
    return G_SOURCE_REMOVE;
}

}  // namespace

void show_title(GtkWindow* window, std::string_view title) {
    // A title reaches X as UTF-8; a NUL inside would cut it short unseen.
    GCharPtr valid(g_utf8_make_valid(title.data(), static_cast<gssize>(title.size())));
    // Setting the same text again would still send it to the X server.
    const gchar* shown = gtk_window_get_title(window);
    if (shown && std::strcmp(shown, valid.get()) == 0) return;
    gtk_window_set_title(window, valid.get());
}

void stop_counting_title(Watched& watched) {
    if (watched.title_source) g_source_remove(watched.title_source);
    watched.title_source = 0;
    watched.counting_title.reset();
}

void advance_counting_title(Watched& watched) {
    constexpr std::int64_t margin_ms = 5;
    if (!watched.window || !watched.counting_title) return;
    const std::int64_t now_ms = g_get_real_time() / 1000;
    show_title(watched.window, title_text_at(*watched.counting_title, now_ms));
    const auto wait = ms_until_next_change(*watched.counting_title, now_ms);
    if (!wait) return;
    watched.title_source =
        g_timeout_add(static_cast<guint>(*wait + margin_ms), on_title_clock, &watched);
}

}  // namespace quillmet::gtk
