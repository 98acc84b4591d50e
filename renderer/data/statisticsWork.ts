// Which sessions the statistics count, and how their time is read. Only
// work phases count: completed, skipped or cancelled alike.
import { forEachDayPiece, sessionSpan, type DayPieceVisitor } from "./calendarSlices";
import { isObject } from "./records";
import type { Session } from "./types";
import { workPhaseTypes } from "./types";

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
  const value: unknown = session.durationSec;
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

/** Rounded to a number of decimals, staying a number (1.50 hours is 1.5). */
export function roundTo(value: number, decimals: number): number {
  const factor = 10 ** decimals;
  return Math.round(value * factor) / factor;
}

// A local day never lasts more than 25 hours, so a span starting this long
// after a bound has no piece whose midnight lies at or before it.
const dayMarginMs = 2 * 86_400_000;

/**
 * Visits the day pieces of a work session that may lie on a day whose
 * midnight is within [fromMs, toMs]: sessions that end before it or start
 * well after it are passed over without being cut, which keeps a render over
 * years of history cheap. The visitor still gets every piece of a session it
 * is given and checks the day itself.
 */
export function forEachWorkPieceNear(
  session: unknown,
  fromMs: number,
  toMs: number,
  visit: DayPieceVisitor,
): void {
  if (!isWorkSession(session)) return;
  const span = sessionSpan(session);
  if (!span || span.endMs <= fromMs || span.startMs > toMs + dayMarginMs) return;
  forEachDayPiece(span.startMs, span.endMs, visit);
}
