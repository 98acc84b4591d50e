// Names of the events the bridges send and receive.
//
// Events of the program travel on the shell's event bus between windows.
// Events that the shell's own modules raise for one view (the window's resize
// and theme change, a global-shortcut key) come through the same delivery
// path and also need `listen` before the host sends them to the view:
// - `window:resized`        payload {width, height}
// - `window:theme-changed`  payload "dark" | "light"
// - `window:compositing-changed` payload bool: a compositor started (true)
//                           or stopped (false)
// - `global-shortcut:event` payload {shortcut, state: "Pressed" | "Released"},
//                           sent only to the view that registered the shortcut
// - `app:ending`            payload null: the program is about to end (or the
//                           session is): what a handler sends before it
//                           returns is taken before the end
// `quillmet:fullscreen-change` never leaves the page: it is a CustomEvent on
// `window` whose `detail` is the full-screen state just set.

export const MINI_ACTION_EVENT = "quillmet:mini-action";
export const MINI_REQUEST_EVENT = "quillmet:mini-request";
export const MINI_SNAPSHOT_EVENT = "quillmet:mini-snapshot";
export const GLOBAL_SHORTCUT_EVENT = "quillmet:global-shortcut";
export const BLOCKER_WARNING_EVENT = "quillmet:blocker-warning";
/**
 * Whether a panel shows the tray icon (payload bool). The host keeps the
 * latest value and sends it to a page as soon as the page listens, then at
 * every change.
 */
export const TRAY_SHOWN_EVENT = "quillmet:tray-shown";
export const FULLSCREEN_CHANGE_EVENT = "quillmet:fullscreen-change";

export const WINDOW_RESIZED_EVENT = "window:resized";
export const WINDOW_THEME_CHANGED_EVENT = "window:theme-changed";
export const WINDOW_COMPOSITING_CHANGED_EVENT = "window:compositing-changed";
export const SHORTCUT_KEY_EVENT = "global-shortcut:event";
export const PROGRAM_ENDING_EVENT = "app:ending";

export const MAIN_WINDOW = "main";
export const MINI_WINDOW = "mini";
