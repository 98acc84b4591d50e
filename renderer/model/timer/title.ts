// The window title that shows the running timer.
import type { PhaseType, TimerStatus } from "../types";

export const APP_TITLE = "Quillmet";

/** Minutes and seconds, minutes not folded into hours: 125 minutes read "125:00". */
export function formatClock(totalSec: number): string {
  const seconds = Math.max(0, Math.floor(totalSec));
  const minutes = Math.floor(seconds / 60);
  return `${String(minutes).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}`;
}

export interface TitleInput {
  status: TimerStatus;
  type: PhaseType;
  elapsedSec: number;
  remainingSec: number;
  /** Undefined when the selected project does not exist. */
  projectName: string | undefined;
}

function titleAfterClock(projectName: string | undefined): string {
  return ` - ${projectName ?? APP_TITLE} | ${APP_TITLE}`;
}

export function timerTitle(input: TitleInput): string {
  if (input.status === "idle") return APP_TITLE;
  const clock = formatClock(input.type === "stopwatch" ? input.elapsedSec : input.remainingSec);
  const paused = input.status === "paused" ? "⏸ " : "";
  return `${paused}${clock}${titleAfterClock(input.projectName)}`;
}

/**
 * A running title as the host counts it on by itself: the texts around the
 * clock, the running stretch's start and the whole seconds before it, and the
 * countdown's length (null: a stopwatch, counting up). The host writes the
 * clock as `formatClock` does, so the window reads as `timerTitle` would.
 */
export interface TitleClock {
  before: string;
  after: string;
  startedAt: number;
  elapsedBefore: number;
  target: number | null;
}

export interface TitleClockInput {
  status: TimerStatus;
  type: PhaseType;
  startedTimestamp: number | null;
  accumulatedElapsedSec: number;
  targetDurationSec: number;
  projectName: string | undefined;
}

/**
 * The counting form of a running phase's title; null when the title does not
 * change by itself (idle, paused, or a phase with no length left to count).
 */
export function timerTitleClock(input: TitleClockInput): TitleClock | null {
  if (input.status !== "running" || input.startedTimestamp === null) return null;
  if (!Number.isFinite(input.startedTimestamp)) return null;
  const stopwatch = input.type === "stopwatch";
  // The host counts whole seconds: less than one second of length is nothing to count.
  if (!stopwatch && !(Math.floor(input.targetDurationSec) >= 1)) return null;
  return {
    before: "",
    after: titleAfterClock(input.projectName),
    startedAt: Math.floor(input.startedTimestamp),
    elapsedBefore: Math.floor(Math.max(0, input.accumulatedElapsedSec)),
    target: stopwatch ? null : Math.floor(input.targetDurationSec),
  };
}
