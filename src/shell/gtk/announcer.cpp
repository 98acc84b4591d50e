#include "shell/gtk/announcer.hpp"

#include <string>

namespace quillmet::shell::gtk {

GtkLabel* add_view_with_announcer(GtkWindow* window, GtkWidget* view) {
    GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(content), view, TRUE, TRUE, 0);

    GtkWidget* label = gtk_label_new(nullptr);
    // Hidden for good: a window shown with all its children leaves it out,
    // so it takes no room, is never drawn and is no stop of the Tab order.
    gtk_widget_set_no_show_all(label, TRUE);
    gtk_widget_set_can_focus(label, FALSE);
    atk_object_set_role(gtk_widget_get_accessible(label), ATK_ROLE_NOTIFICATION);
    gtk_box_pack_end(GTK_BOX(content), label, FALSE, FALSE, 0);

    gtk_container_add(GTK_CONTAINER(window), content);
    gtk_widget_show(content);
    return GTK_LABEL(label);
}

GtkWidget* web_view_of(GtkWindow* window) {
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(window));
    if (!GTK_IS_BOX(content)) return content;
    GList* children = gtk_container_get_children(GTK_CONTAINER(content));
    GtkWidget* view = children ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return view;
}

void announce(GtkLabel* announcer, std::string_view text) {
    gtk_label_set_text(announcer, std::string(text).c_str());
    // The label stays hidden: the state change alone is what a screen reader
    // presents, and it is raised on every call, the same text again included.
    atk_object_notify_state_change(gtk_widget_get_accessible(GTK_WIDGET(announcer)),
                                   ATK_STATE_SHOWING, TRUE);
}

}  // namespace quillmet::shell::gtk
