// The mini window tells the timer's steps as its snapshots show them, in a
// live region of its own: while it is shown the main window is hidden, and
// a screen reader hears nothing of a hidden window's region.
import { useEffect, useRef } from "react";
import type { MiniSnapshot } from "../../model/messages";
import type { PhaseType, TimerStatus } from "../../model/types";
import {
  distractionText,
  timerChangeText,
  type TimerMoment,
} from "../../model/timer/timerAnnouncements";
import { announce } from "../../state/announcer";

const statuses: ReadonlySet<string> = new Set<TimerStatus>(["idle", "running", "paused"]);

function momentOf(snapshot: MiniSnapshot | null): TimerMoment | null {
  if (snapshot === null || !statuses.has(snapshot.status)) return null;
  // An unknown type is told as a work phase, as in the main window.
  return { status: snapshot.status as TimerStatus, type: snapshot.type as PhaseType };
}

export function useMiniStepAnnouncements(snapshot: MiniSnapshot | null): void {
  const previous = useRef<MiniSnapshot | null>(null);
  useEffect(() => {
    const before = previous.current;
    previous.current = snapshot;
    // Hidden, the main window tells it.
    if (document.visibilityState !== "visible") return;
    const from = momentOf(before);
    const to = momentOf(snapshot);
    if (before === null || snapshot === null || from === null || to === null) return;
    const step = timerChangeText(from, to);
    if (step !== null) {
      announce(step);
      return;
    }
    const count = snapshot.distractionCount;
    if (count > before.distractionCount) announce(distractionText(count));
  }, [snapshot]);
}
