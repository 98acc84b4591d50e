#pragma once

#include <list>
#include <string>
#include <vector>

#include "shell/gtk/module_call.hpp"

namespace quillmet::shell::gtk {

// `global-shortcut:*`: system-wide shortcuts through an X key grab. Each
// registered shortcut sends `global-shortcut:event` {shortcut, state:
// "Pressed" | "Released"} to the view that registered it, `shortcut` being
// exactly the text that view sent. Holding a key gives one press: auto-repeat
// presses are dropped until the key's release has been seen.
//
// Under a Wayland session every registration is refused with the shell's
// text that says why: a grab through XWayland would only fire while an X11
// window has the focus. `unavailable_reason` answers that text before any
// registration (null where shortcuts can be had), for the page to tell.
//
// A text that is not an accelerator, a key missing from the keyboard layout,
// a symbol typed only with Shift ("plus" on most layouts), a shortcut already
// registered here, or one another program holds, is a failed registration.
class GlobalShortcutModule final : public BuiltinModule {
  public:
    explicit GlobalShortcutModule(ViewEventSink send_event);
    ~GlobalShortcutModule() override;
    GlobalShortcutModule(const GlobalShortcutModule&) = delete;
    GlobalShortcutModule& operator=(const GlobalShortcutModule&) = delete;

    std::string_view name() const override { return "global-shortcut"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

    // The list is registered whole or not at all.
    Result<void> register_shortcuts(const std::vector<std::string>& texts, std::string_view label);
    Result<void> unregister_shortcuts(const std::vector<std::string>& texts);
    void unregister_all();

    struct Binding {
        GlobalShortcutModule* owner = nullptr;
        std::string text;       // as the page sent it
        std::string keystring;  // as the grab library reads it
        std::string label;      // the view that registered it
        std::vector<int> keycodes;
        bool held = false;
    };

    // Called by the grab and the release filter; public for their callbacks.
    void key_pressed(Binding& binding);
    void key_released(int keycode);

  private:
    Result<Binding> prepare(const std::string& text, std::string_view label);
    void unbind(std::list<Binding>::iterator binding);

    ViewEventSink m_send_event;
    std::list<Binding> m_bindings;
    bool m_filter_installed = false;
};

}  // namespace quillmet::shell::gtk
