#pragma once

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

    NotificationModule(const NotificationSender& sender, const WindowIcon& icon);

    std::string_view name() const override { return "notification"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

  private:
    std::string m_app_name;
    std::string m_app_icon;
    std::string m_desktop_entry;
    WindowIcon m_icon;
    // Decided at the first notification, when the display is open.
    bool m_icon_image_decided = false;
    GVariantPtr m_icon_image;

    GVariant* icon_image();
};

}  // namespace quillmet::shell::gtk
