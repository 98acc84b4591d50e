#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "shell/app_context.hpp"
#include "shell/gtk/module_call.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {

// `notification:*`: desktop notifications through the session's
// `org.freedesktop.Notifications` server, always asynchronous and bounded in
// time (a hanging server must never hold up the main loop). The permission
// operations answer granted: the desktop asks no permission. The mobile-style
// operations (channels, pending and active lists, action types, listeners,
// batches, cancelling) have no meaning here and answer empty results. Every
// notification names the program as `sender` says, and carries `icon` as
// its image where the desktop's icon theme has no icon of the sender's name.
class NotificationModule final : public BuiltinModule {
  public:
    // How long a Notify call may take before it counts as failed.
    static constexpr int call_timeout_ms = 3000;
    // How long after it is made the module prepares the icon's image, once
    // the start has drawn the windows.
    static constexpr guint prepare_delay_s = 3;

    NotificationModule(const NotificationSender& sender, const WindowIcon& icon);
    ~NotificationModule() override;
    NotificationModule(const NotificationModule&) = delete;
    NotificationModule& operator=(const NotificationModule&) = delete;

    std::string_view name() const override { return "notification"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

  private:
    std::string m_app_name;
    std::string m_app_icon;
    std::string m_desktop_entry;
    WindowIcon m_icon;
    // The icon as the `image-data` hint, decoded and scaled once: the
    // program's icon never changes while it runs. Empty until needed or
    // prepared, and when the bytes do not decode.
    bool m_image_made = false;
    GVariantPtr m_image;
    // Whether the desktop's icon theme has an icon of the sender's name,
    // asked once and again only after the theme changed.
    std::optional<bool> m_theme_has_icon;
    GtkIconTheme* m_theme = nullptr;
    gulong m_theme_changed = 0;
    guint m_prepare_source = 0;

    // The image to send with a notification, or null where the theme has
    // the icon by name.
    GVariant* icon_image();
    static gboolean on_prepare_time(gpointer module);
    static void on_theme_changed(GtkIconTheme* theme, gpointer module);
};

}  // namespace quillmet::shell::gtk
