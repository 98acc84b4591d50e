#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>

#include "shell/gtk/module_call.hpp"

namespace quillmet::shell::gtk {

// `accessibility:announce {text}` -> null: tells a screen reader the text
// through the announcer of the window whose page asked (see announcer.hpp).
// A window without one (gone, or never given one) answers null as well: a
// message no one can hear is no error of the page's.
class AccessibilityModule final : public BuiltinModule {
  public:
    // The announcer of the window with this label, or null.
    using AnnouncerOf = std::function<GtkLabel*(std::string_view label)>;

    explicit AccessibilityModule(AnnouncerOf announcer_of)
        : m_announcer_of(std::move(announcer_of)) {}

    std::string_view name() const override { return "accessibility"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

  private:
    AnnouncerOf m_announcer_of;
};

}  // namespace quillmet::shell::gtk
