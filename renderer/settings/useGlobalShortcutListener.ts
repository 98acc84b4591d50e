// Starts, pauses or resumes the timer on each press of the global shortcut.
import { useEffect } from "react";
import { subscribe } from "../app/bridges/subscription";
import { systemBridge } from "../app/bridges/systemBridge";
import { toggleTimer } from "../app/timerToggle";
import { useDataStore } from "../data/dataStore";
import { useTimerStore } from "../timer/useTimerStore";

/** Set up again whenever the appearance changes, together with the system-mode listener. */
export function useGlobalShortcutListener(theme: unknown, colorTheme: unknown): void {
  useEffect(
    () =>
      subscribe(systemBridge.onGlobalShortcut, () => {
        // Nothing may start a phase while an interrupted one waits for the user's answer.
        if (useDataStore.getState().pendingRecoveredTimer) return;
        toggleTimer(useTimerStore.getState());
      }),
    [theme, colorTheme],
  );
}
