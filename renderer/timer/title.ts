// The window title that shows the running timer.
import type { PhaseType, TimerStatus } from "../data/types";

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

export function timerTitle(input: TitleInput): string {
  if (input.status === "idle") return APP_TITLE;
  const clock = formatClock(input.type === "stopwatch" ? input.elapsedSec : input.remainingSec);
  const paused = input.status === "paused" ? "⏸ " : "";
  return `${paused}${clock} - ${input.projectName ?? APP_TITLE} | ${APP_TITLE}`;
}
