// Tells the live region each step of the timer. The engine may take several
// steps in one go (a phase that ends and the next that starts at once); they
// are gathered until the current task is done and told as one sentence, so
// that the second does not cut the first short.
import { useEffect } from "react";
import { announce } from "../state/announcer";
import { timerResetUnderWay } from "../state/timerReset";
import { useTimerStore } from "../state/useTimerStore";
import {
  distractionText,
  timerChangeText,
  type TimerMoment,
} from "../model/timer/timerAnnouncements";

// While the window is hidden (the mini window shown in its place) the mini
// window tells the steps: told in both, a screen reader would hear each twice.
const hidden = () => document.visibilityState === "hidden";

export function useTimerAnnouncements(): void {
  useEffect(() => {
    let pendingFrom: TimerMoment | null = null;
    let byReset = false;
    let active = true;
    const stop = useTimerStore.subscribe((state, previous) => {
      const noted = state.distractions.length;
      if (noted > previous.distractions.length && state.status === previous.status) {
        if (!hidden()) announce(distractionText(noted));
      }
      if (state.status === previous.status && state.type === previous.type) return;
      if (pendingFrom !== null) return;
      pendingFrom = { status: previous.status, type: previous.type };
      byReset = timerResetUnderWay();
      queueMicrotask(() => {
        const from = pendingFrom;
        pendingFrom = null;
        if (!active || from === null) return;
        const { status, type } = useTimerStore.getState();
        const text = timerChangeText(from, { status, type }, byReset);
        if (text !== null && !hidden()) announce(text);
      });
    });
    return () => {
      active = false;
      stop();
    };
  }, []);
}
