// Starts, pauses or resumes the timer on each press of the global shortcut.
import { useEffect } from "react";
import { subscribe } from "../app/bridges/subscription";
import { systemBridge } from "../app/bridges/systemBridge";
import { toggleTimer } from "../app/timerToggle";
import { useTimerStore } from "../timer/useTimerStore";

/** Set up again whenever the appearance changes, together with the system-mode listener. */
export function useGlobalShortcutListener(theme: unknown, colorTheme: unknown): void {
  useEffect(
    () => subscribe(systemBridge.onGlobalShortcut, () => toggleTimer(useTimerStore.getState())),
    [theme, colorTheme],
  );
}
