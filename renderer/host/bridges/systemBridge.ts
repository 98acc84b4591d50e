// Start with the session, the global play/pause shortcut, the system's light
// or dark setting, notifications and the blocker monitor.
//
// Shell operations (`<module>:<operation>`, arguments, answer), besides those
// of globalShortcut.ts and notifications.ts:
// - `autostart:enable` {} -> null, `autostart:disable` {} -> null,
//   `autostart:is_enabled` {} -> boolean
// - `accessibility:announce` {text} -> null (a screen reader speaks it)
// Events listened to: `window:theme-changed` (payload "dark" | "light"),
// `quillmet:tray-shown` (payload bool; the current value comes at once),
// `app:ending` (payload null).
import { invoke, listen, type HostEvent, type UnlistenFn } from "../host";
import {
  BLOCKER_WARNING_EVENT,
  GLOBAL_SHORTCUT_EVENT,
  PROGRAM_ENDING_EVENT,
  TRAY_SHOWN_EVENT,
  WINDOW_THEME_CHANGED_EVENT,
} from "./events";
import { createGlobalShortcut } from "./globalShortcut";
import { createNotifier } from "./notifications";
import type { BlockerWarningPayload, SystemTheme } from "../../model/messages";

const shortcut = createGlobalShortcut();
const notify = createNotifier();

async function setLaunchOnStartup(enabled: boolean): Promise<boolean> {
  await invoke(enabled ? "autostart:enable" : "autostart:disable");
  return enabled;
}

/** Whether the session starts the program, as the desktop's entry says now. */
async function isLaunchOnStartupEnabled(): Promise<boolean> {
  return (await invoke<unknown>("autostart:is_enabled")) === true;
}

/**
 * Has a screen reader speak `text` now, through the host. Nothing is shown
 * when the host cannot: the page's live regions still tell it.
 */
function announce(text: string): void {
  invoke("accessibility:announce", { text }).catch(() => {});
}

function onGlobalShortcut(handler: (event: HostEvent<null>) => void): Promise<UnlistenFn> {
  return listen<null>(GLOBAL_SHORTCUT_EVENT, handler);
}

function onThemeChanged(callback: (isDark: boolean) => void): Promise<UnlistenFn> {
  return listen<SystemTheme>(WINDOW_THEME_CHANGED_EVENT, (event) =>
    callback(event.payload === "dark"),
  );
}

/**
 * The program (or the session) is about to end; the host takes what the
 * handler sends before it returns, and nothing sent later.
 */
function onProgramEnding(handler: () => void): Promise<UnlistenFn> {
  return listen<null>(PROGRAM_ENDING_EVENT, () => handler());
}

/**
 * Whether a panel shows the tray icon, now and at every change. Only a plain
 * false says no: the tray options are taken to work unless the host says
 * otherwise.
 */
function onTrayShown(handler: (shown: boolean) => void): Promise<UnlistenFn> {
  return listen<unknown>(TRAY_SHOWN_EVENT, (event) => handler(event.payload !== false));
}

function onBlockerWarning(handler: (name: string) => void): Promise<UnlistenFn> {
  return listen<string>(BLOCKER_WARNING_EVENT, (event) => handler(event.payload));
}

export const systemBridge = {
  minimize: (): Promise<null> => invoke<null>("minimize_window"),
  setLaunchOnStartup,
  isLaunchOnStartupEnabled,
  registerGlobalShortcut: shortcut.registerGlobalShortcut,
  unregisterGlobalShortcut: shortcut.unregisterGlobalShortcut,
  globalShortcutUnavailableReason: shortcut.unavailableReason,
  onGlobalShortcut,
  onThemeChanged,
  onTrayShown,
  onProgramEnding,
  notify,
  syncBlockerMonitor: (payload: BlockerWarningPayload): Promise<null> =>
    invoke<null>("sync_blocker_monitor", { payload }),
  onBlockerWarning,
  announce,
};

export type SystemBridge = typeof systemBridge;
