// What the mini window's card shows of a snapshot at a given moment. The
// mini page keeps no timer of its own: between snapshots it counts a running
// clock on from the moment the snapshot was built, so the clock moves
// smoothly even when snapshots come seldom or stop coming.
import type { MiniSnapshot } from "../../model/messages";
import { formatClock } from "../../model/timer/title";

export interface MiniClockReading {
  /** Seconds shown: the elapsed time for a stopwatch, the time left otherwise. */
  shownSec: number;
  /** How full the bar is, 0 to 1. */
  progress: number;
  /** The clock text, "MM:SS" with minutes never wrapped into hours. */
  text: string;
}

const workTypes: ReadonlySet<string> = new Set(["pomodoro", "stopwatch", "countdown"]);

/** Numbers from another window are trusted only when they are finite. */
function finiteOrZero(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The elapsed time now: a running snapshot goes on counting by the whole second. */
export function elapsedAt(snapshot: MiniSnapshot | null, nowMs: number): number {
  if (!snapshot) return 0;
  const elapsed = finiteOrZero(snapshot.elapsedSec);
  if (snapshot.status !== "running") return elapsed;
  const sinceSnapshot = Math.floor((nowMs - finiteOrZero(snapshot.updatedAt)) / 1000);
  return elapsed + Math.max(0, sinceSnapshot);
}

export function readMiniClock(snapshot: MiniSnapshot | null, nowMs: number): MiniClockReading {
  if (!snapshot) return { shownSec: 0, progress: 0, text: "--:--" };
  const elapsed = elapsedAt(snapshot, nowMs);
  const target = finiteOrZero(snapshot.targetDurationSec);
  if (snapshot.type === "stopwatch") {
    return { shownSec: elapsed, progress: 1, text: formatClock(elapsed) };
  }
  const left = Math.max(0, target - elapsed);
  const progress = target > 0 ? Math.min(1, Math.max(0, elapsed / target)) : 0;
  return { shownSec: left, progress, text: formatClock(left) };
}

/** Distractions belong to a work phase that has begun. */
export function showsDistractionRow(snapshot: MiniSnapshot | null): boolean {
  return snapshot !== null && snapshot.status !== "idle" && workTypes.has(snapshot.type);
}
