// Which sessions the statistics count, and how their time is read. Only
// work phases count: completed, skipped or cancelled alike.
import type { SessionTimes } from "../calendar/calendarSessionTimes";
import { isObject } from "../records";
import { positiveNumberField } from "../recordFields";
import type { Session } from "../types";
import { workPhaseTypes } from "../types";

const workTypes: ReadonlySet<unknown> = new Set(workPhaseTypes);

/** True for "pomodoro", "stopwatch" and "countdown"; false for breaks and anything else. */
export function isWorkType(type: unknown): boolean {
  return workTypes.has(type);
}

export function isWorkSession(session: unknown): session is Session {
  return isObject(session) && workTypes.has(session.type);
}

/**
 * The recorded seconds of a session. A value that is not a positive number
 * (a hand-edited file may hold text or a negative number) counts as none
 * instead of turning a sum into text or NaN.
 */
export function recordedSeconds(session: Session): number {
  return positiveNumberField(session, "durationSec", 0);
}

/** A local hour as the charts label it: "09:00". */
export function hourLabel(hour: number): string {
  return `${String(hour).padStart(2, "0")}:00`;
}

/** Whether a session's facts count in the statistics: a work session with a usable span. */
export function isUsableWork(times: SessionTimes): boolean {
  return workTypes.has(times.session.type) && hasUsableSpan(times);
}

/**
 * A record whose start or end is not a date, or whose span is longer than any
 * phase can be, comes from a damaged or hand-edited file: it counts in no
 * statistic at all, rather than by whichever of its times happens to parse.
 */
function hasUsableSpan(times: SessionTimes): boolean {
  return !times.overlong && !Number.isNaN(times.startMs) && !Number.isNaN(times.endMs);
}
