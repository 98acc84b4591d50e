// Starts, pauses or resumes the timer on each press of the global shortcut.
import { useEffect } from "react";
import { subscribe } from "../host/bridges/subscription";
import { systemBridge } from "../host/bridges/systemBridge";
import { toggleTimer } from "../model/timer/timerToggle";
import { useTimerStore } from "../state/useTimerStore";

/** Set up again whenever the appearance changes, together with the system-mode listener. */
export function useGlobalShortcutListener(theme: unknown, colorTheme: unknown): void {
  useEffect(
    () => subscribe(systemBridge.onGlobalShortcut, () => toggleTimer(useTimerStore.getState())),
    [theme, colorTheme],
  );
}
