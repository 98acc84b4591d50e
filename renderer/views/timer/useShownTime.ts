// The running clock's values as the views show them. While the page is
// hidden (the window minimized, closed to the tray or left for the mini
// window) nobody sees them, so a tick draws nothing: the engine goes on
// ticking, titling and saving, and the views catch up at once when the page
// is shown again.
import { useSyncExternalStore } from "react";
import type { TimerState } from "../../model/timer/types";
import { useTimerStore } from "../../state/useTimerStore";

export type ShownTime = Pick<TimerState, "elapsedSec" | "remainingSec" | "progress">;

let shown: ShownTime | null = null;

function pageHidden(): boolean {
  return document.visibilityState === "hidden";
}

function readShownTime(): ShownTime {
  if (shown && pageHidden()) return shown;
  const { elapsedSec, remainingSec, progress } = useTimerStore.getState();
  if (
    !shown ||
    shown.elapsedSec !== elapsedSec ||
    shown.remainingSec !== remainingSec ||
    shown.progress !== progress
  ) {
    shown = { elapsedSec, remainingSec, progress };
  }
  return shown;
}

function subscribeWhileShown(onChange: () => void): () => void {
  const stopTimer = useTimerStore.subscribe(() => {
    if (!pageHidden()) onChange();
  });
  document.addEventListener("visibilitychange", onChange);
  return () => {
    stopTimer();
    document.removeEventListener("visibilitychange", onChange);
  };
}

export function useShownTime(): ShownTime {
  return useSyncExternalStore(subscribeWhileShown, readShownTime);
}
