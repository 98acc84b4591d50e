#include "lib/window_control.hpp"

#include "lib/tray_menu.hpp"

namespace quillmet {

bool tray_setting_enabled(HostState& state, TraySetting setting) {
    return !state.storage || state.storage->tray_setting_enabled(setting);
}

Result<void> minimize_window(HostState& state, std::string_view label) {
    return minimize_window(state, label,
                           tray_setting_enabled(state, TraySetting::minimize_to_tray));
}

Result<void> minimize_window(HostState& state, std::string_view label, bool minimize_to_tray) {
    HostServices& host = state.host;
    if (!minimize_to_tray) {
        return host.minimize(label);
    }
    if (tray_is_shown(state)) {
        return host.hide(label);
    }
    // "To the tray" only where a tray can bring the window back; otherwise
    // the task bar has to. The mini window has no button there, so the main
    // window takes its place, minimized, and brings the timer back.
    if (label == mini_window_label && host.has_window(main_window_label)) {
        if (auto hidden = host.hide(mini_window_label); !hidden) {
            return hidden;
        }
        if (auto minimized = host.minimize(main_window_label); !minimized) {
            return minimized;
        }
        return host.show(main_window_label);
    }
    return host.minimize(label);
}

Result<void> toggle_maximize_window(HostState& state, std::string_view label) {
    auto maximized = state.host.is_maximized(label);
    if (!maximized) {
        return std::unexpected(maximized.error());
    }
    return *maximized ? state.host.unmaximize(label) : state.host.maximize(label);
}

Result<void> close_window(HostState& state, std::string_view label) {
    return state.host.request_close(label);
}

Result<void> set_window_title(HostState& state, std::string_view label, std::string_view title,
                              const std::optional<CountingTitle>& counting) {
    if (counting) return state.host.set_counting_title(label, *counting);
    return state.host.set_title(label, title);
}

Result<bool> toggle_mini_mode(HostState& state, std::string_view caller_label,
                              std::optional<bool> enabled) {
    HostServices& host = state.host;
    bool target = enabled.value_or(caller_label != mini_window_label);
    if (!host.has_window(main_window_label)) {
        return fail("No se encontró la ventana principal");
    }
    if (!host.has_window(mini_window_label)) {
        return fail("No se encontró la ventana mini configurada");
    }
    if (target) {
        if (auto kept = keep_window_on_screen(host, mini_window_label, &state.geometry_requests);
            !kept) {
            return std::unexpected(kept.error());
        }
        save_window_bounds_later(state, mini_window_label);
        for (auto step : {&HostServices::unminimize, &HostServices::show, &HostServices::focus}) {
            if (auto done = (host.*step)(mini_window_label); !done) {
                return std::unexpected(done.error());
            }
        }
        if (auto hidden = host.hide(main_window_label); !hidden) {
            return std::unexpected(hidden.error());
        }
        return true;
    }
    for (auto step : {&HostServices::show, &HostServices::unminimize, &HostServices::focus}) {
        if (auto done = (host.*step)(main_window_label); !done) {
            return std::unexpected(done.error());
        }
    }
    if (host.has_window(mini_window_label)) {
        (void)host.hide(mini_window_label);
    }
    return false;
}

void show_main_window(HostState& state) {
    HostServices& host = state.host;
    if (host.has_window(mini_window_label)) {
        (void)host.hide(mini_window_label);
    }
    if (!host.has_window(main_window_label)) {
        return;
    }
    (void)host.unminimize(main_window_label);
    (void)host.show(main_window_label);
    (void)host.focus(main_window_label);
}

namespace {

// Carries out the close of main once the setting is read.
void close_main_window_with(HostState& state, bool close_to_tray) {
    // Without the main page nothing keeps the timer, the heartbeat or the
    // blocker sync alive, so closing it ends the program as "Salir" does:
    // when the user asks for that, and when no panel shows the tray, whose
    // menu would be the only way left to quit.
    if (!close_to_tray || !tray_is_shown(state)) {
        request_exit(state, 0);
        return;
    }
    (void)state.host.hide(main_window_label);
}

CloseResponse close_main_window(HostState& state) {
    save_window_bounds_later(state, main_window_label);
    // The setting is read behind the bounds just queued and every save the
    // page sent before: a close right after the setting was switched obeys it.
    after_disk(state, [&state]() -> MainStep {
        const bool close_to_tray = tray_setting_enabled(state, TraySetting::close_to_tray);
        return [&state, close_to_tray] { close_main_window_with(state, close_to_tray); };
    });
    return CloseResponse::prevent;
}

}  // namespace

CloseResponse handle_window_event(HostState& state, std::string_view label,
                                  const WindowEvent& event) {
    bool is_main = label == main_window_label;
    bool is_mini = label == mini_window_label;
    if (!is_main && !is_mini) {
        return CloseResponse::allow;
    }
    switch (event.kind) {
        case WindowEventKind::moved:
        case WindowEventKind::resized:
            state.geometry_requests.observe(label, event.position, event.size);
            if (is_mini && state.host.has_window(mini_window_label)) {
                (void)keep_window_on_screen(state.host, mini_window_label,
                                            &state.geometry_requests);
            }
            save_window_bounds_later(state, label);
            return CloseResponse::allow;
        case WindowEventKind::close_requested:
            if (is_mini) {
                (void)state.host.hide(mini_window_label);
                show_main_window(state);
                return CloseResponse::prevent;
            }
            return close_main_window(state);
        default:
            return CloseResponse::allow;
    }
}

}  // namespace quillmet
