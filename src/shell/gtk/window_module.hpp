#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/gtk/module_call.hpp"
#include "shell/gtk/system_theme.hpp"

namespace quillmet::shell::gtk {

// `window:*`: the granted queries and actions on the calling window, and the
// per-view events `window:resized` {width, height} and `window:theme-changed`
// "dark" | "light". Geometry is in physical pixels: sizes as {width, height},
// positions as {x, y}, monitors as {name, position, size, workArea: {position,
// size}, scaleFactor}.
//
// `set_popup_style` {background, text, selectedBackground, selectedText,
// border} ("#rrggbb" each) styles the open lists of the page's drop-downs,
// which the web engine draws as toolkit popups, in the page's colours.
//
// `refresh_hover` {} makes the web engine look again at what is under the
// pointer, which it does by itself only when the pointer moves: the page
// asks for it when what it showed there is gone, covered or changed, so that
// the engine's tooltip goes (or says what is there now).
//
// Under X11 the window manager applies full screen after the call returns;
// `set_fullscreen` therefore answers once the window's state shows the change,
// or with an error after `state_change_timeout_ms`.
class WindowModule final : public BuiltinModule {
  public:
    static constexpr int state_change_timeout_ms = 2000;

    struct Hooks {
        // Delivers the per-view events; without it none are sent.
        ViewEventSink send_event;
        // Starts moving a window from the last primary press on its view (the
        // shell tracks presses). Without it the move starts from the pointer's
        // position now, which works while the button is still held.
        std::function<Result<void>(std::string_view label)> start_dragging;
    };

    WindowModule(SystemTheme& theme, Hooks hooks);
    ~WindowModule() override;
    WindowModule(const WindowModule&) = delete;
    WindowModule& operator=(const WindowModule&) = delete;

    // Watches a window for its events. A window that calls in without having
    // been attached is attached then, under the label of its call.
    void attach_window(GtkWindow* window, std::string label);

    std::string_view name() const override { return "window"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

    struct State;

  private:
    std::shared_ptr<State> m_state;
};

}  // namespace quillmet::shell::gtk
