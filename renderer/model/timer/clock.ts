// Elapsed time of a phase, always computed from the wall clock so that late,
// throttled or missing ticks never make the timer drift.
import type { PhaseType } from "../types";

/** Heartbeats are stored once per this many elapsed seconds. */
export const HEARTBEAT_PERIOD_SEC = 5;

/**
 * Whole seconds of a running stretch. A clock set backwards gives 0, never a
 * negative stretch that would eat into the earlier ones.
 */
export function stretchSeconds(nowMs: number, startedMs: number | null): number {
  if (startedMs === null || !Number.isFinite(startedMs) || !Number.isFinite(nowMs)) return 0;
  return Math.max(0, Math.floor((nowMs - startedMs) / 1000));
}

/** Elapsed seconds of a phase: the earlier stretches plus the current one. */
export function elapsedSeconds(
  accumulatedElapsedSec: number,
  startedTimestamp: number | null,
  nowMs: number,
): number {
  return Math.max(0, accumulatedElapsedSec) + stretchSeconds(nowMs, startedTimestamp);
}

export interface DerivedTime {
  elapsedSec: number;
  remainingSec: number;
  progress: number;
}

/** The stored values shown by the views, from the elapsed seconds. */
export function deriveTime(type: PhaseType, targetSec: number, elapsedSec: number): DerivedTime {
  const elapsed = Math.max(0, elapsedSec);
  if (type === "stopwatch" || targetSec <= 0) {
    return { elapsedSec: elapsed, remainingSec: 0, progress: 0 };
  }
  return {
    elapsedSec: elapsed,
    remainingSec: Math.max(0, targetSec - elapsed),
    progress: Math.min(1, elapsed / targetSec),
  };
}

/**
 * How long after a second boundary a tick is asked for: a timer that fires a
 * hair early, or a wall clock read a hair behind the timer's own, must still
 * find the new second.
 */
export const TICK_MARGIN_MS = 5;

/**
 * Milliseconds from `nowMs` until the running stretch started at `startedMs`
 * reaches its next whole second, which is when the shown time next changes;
 * never more than a second, so a clock set backwards is looked at again soon.
 */
export function msUntilNextSecond(startedMs: number | null, nowMs: number): number {
  if (startedMs === null || !Number.isFinite(startedMs) || !Number.isFinite(nowMs)) return 1000;
  const into = nowMs - startedMs;
  if (into < 0) return 1000;
  return 1000 - (into % 1000);
}

/** The five-second mark that elapsed time has reached; a new mark means a heartbeat. */
export function heartbeatMark(elapsedSec: number): number {
  return Math.floor(elapsedSec / HEARTBEAT_PERIOD_SEC);
}

/** What `msUntilNextTick` reads of the engine's state. */
export interface TickTiming {
  type: PhaseType;
  startedTimestamp: number | null;
  accumulatedElapsedSec: number;
  targetDurationSec: number;
}

/**
 * Milliseconds from `nowMs` until the running phase needs its next tick.
 * While the page is shown, that is the next whole second, when the shown
 * time changes. While it is hidden nothing on it is seen and the host counts
 * the title on by itself, so the engine is woken only for what it must do on
 * time: the next heartbeat mark or the end of a countdown, whichever comes
 * first.
 */
export function msUntilNextTick(timing: TickTiming, nowMs: number, hidden: boolean): number {
  const toNextSecond = msUntilNextSecond(timing.startedTimestamp, nowMs);
  if (!hidden || timing.startedTimestamp === null || !Number.isFinite(nowMs)) return toNextSecond;
  const elapsed = elapsedSeconds(timing.accumulatedElapsedSec, timing.startedTimestamp, nowMs);
  let due = (heartbeatMark(elapsed) + 1) * HEARTBEAT_PERIOD_SEC;
  if (timing.type !== "stopwatch" && timing.targetDurationSec > 0) {
    due = Math.min(due, timing.targetDurationSec);
  }
  // The next whole second is elapsed + 1; each second more is 1000 ms more.
  return toNextSecond + Math.max(0, due - elapsed - 1) * 1000;
}
