#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "shell/gtk/module_call.hpp"
#include "shell/gtk/shortcut_portal.hpp"

namespace quillmet::shell::gtk {

// `global-shortcut:*`: system-wide shortcuts through an X key grab. Each
// registered shortcut sends `global-shortcut:event` {shortcut, state:
// "Pressed" | "Released"} to the view that registered it, `shortcut` being
// exactly the text that view sent. Holding a key gives one press: auto-repeat
// presses are dropped until the key's release has been seen.
//
// Under a Wayland session a grab through XWayland would fire only while an
// X11 window has the focus, so shortcuts go through the desktop's
// GlobalShortcuts portal where the session offers one (the answer then
// comes once the desktop, and maybe the user, granted it), and are refused
// with the shell's text that says why where it offers none.
// `unavailable_reason` answers that text before any registration (null where
// shortcuts can be had), for the page to tell.
//
// A text that is not an accelerator, a key missing from the keyboard layout,
// a symbol typed only with Shift ("plus" on most layouts), a shortcut already
// registered here, or one another program holds, is a failed registration.
class GlobalShortcutModule final : public BuiltinModule {
  public:
    // Tests name a shortcuts portal of their own.
    explicit GlobalShortcutModule(ViewEventSink send_event,
                                  std::string_view portal_name = ShortcutPortal::desktop_portal);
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
        bool through_portal = false;
    };

    // Called by the grab and the release filter; public for their callbacks.
    void key_pressed(Binding& binding);
    void key_released(int keycode);

  private:
    Result<Binding> prepare(const std::string& text, std::string_view label);
    Result<Binding> prepare_for_portal(const std::string& text, std::string_view label);
    // Binds texts[next..] through the portal, one after the other, and
    // answers; on a refusal the ones bound on the way are let go again.
    void register_through_portal(std::shared_ptr<std::vector<std::string>> texts, std::size_t next,
                                 std::string label, std::shared_ptr<ModuleReply> reply);
    void unbind(std::list<Binding>::iterator binding);
    void released(Binding& binding);

    ViewEventSink m_send_event;
    std::list<Binding> m_bindings;
    bool m_filter_installed = false;
    ShortcutPortal m_portal;
};

}  // namespace quillmet::shell::gtk
