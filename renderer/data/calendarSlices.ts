// Sessions turned into time per local calendar day. Every view that counts
// days goes through here, so a session past midnight is shared between its
// days in the same way everywhere.
import { dateKeyOf, localDate, toDateKey } from "./calendarDates";
import { isObject } from "./records";
import type { Session } from "./types";

/** The part of one session that lies on one local day. */
export interface DaySlice {
  dateKey: string;
  /** Whole seconds of the session on that day. */
  durationSec: number;
  originalSession: Session;
  /** The session's start and end fall on different local dates; the same on every slice. */
  isSplit: boolean;
}

/**
 * Longest span that is cut into days. No phase lasts anywhere near this; a
 * longer span comes from a damaged or hand-edited file and would otherwise
 * be cut into a slice per day on every render.
 */
export const maxSessionSpanDays = 400;
const maxSessionSpanMs = maxSessionSpanDays * 86_400_000;

/** Epoch milliseconds of a stored time text, NaN when it is not one. */
export function instantOf(value: unknown): number {
  return typeof value === "string" ? Date.parse(value) : Number.NaN;
}

export interface SessionSpan {
  startMs: number;
  endMs: number;
}

/**
 * The wall-clock span of a session that can be cut into days: both times
 * readable, the end later than the start, at most `maxSessionSpanDays` long.
 * Null for any other session, which then counts on no day.
 */
export function sessionSpan(session: unknown): SessionSpan | null {
  if (!isObject(session)) return null;
  const startMs = instantOf(session.startedAt);
  const endMs = instantOf(session.endedAt);
  if (!(endMs > startMs) || endMs - startMs > maxSessionSpanMs) return null;
  return { startMs, endMs };
}

/**
 * Whether both times are readable but lie further apart than any phase can:
 * such a record is damaged and counts nowhere, not even where figures go by
 * the start alone.
 */
export function hasOverlongSpan(session: unknown): boolean {
  if (!isObject(session)) return false;
  return instantOf(session.endedAt) - instantOf(session.startedAt) > maxSessionSpanMs;
}

/** One day's piece of a span: the day's local midnight and date parts, and its rounded seconds. */
export type DayPieceVisitor = (
  dayStartMs: number,
  year: number,
  monthIndex: number,
  day: number,
  seconds: number,
) => void;

/**
 * Walks a span day by day, cutting at local midnights as the local clock
 * shows them (a day on which the clock changes holds 23 or 25 hours). Each
 * piece is rounded to whole seconds by itself, halves up; pieces that round
 * to nothing are not visited.
 */
export function forEachDayPiece(startMs: number, endMs: number, visit: DayPieceVisitor): void {
  const first = new Date(startMs);
  let year = first.getFullYear();
  let monthIndex = first.getMonth();
  let day = first.getDate();
  let dayStartMs = localDate(year, monthIndex, day).getTime();
  let cursor = startMs;
  while (cursor < endMs) {
    const next = localDate(year, monthIndex, day + 1);
    const boundary = next.getTime();
    const pieceEnd = Math.min(endMs, boundary);
    const seconds = Math.round((pieceEnd - cursor) / 1000);
    if (seconds > 0) visit(dayStartMs, year, monthIndex, day, seconds);
    cursor = pieceEnd;
    year = next.getFullYear();
    monthIndex = next.getMonth();
    day = next.getDate();
    dayStartMs = boundary;
  }
}

/** Whether the span's start and end fall on different local dates. */
export function spansDates(span: SessionSpan): boolean {
  return toDateKey(new Date(span.startMs)) !== toDateKey(new Date(span.endMs));
}

/**
 * The session's slices in time order. Measured on the span from `startedAt`
 * to `endedAt`, not on `durationSec`; empty when the span is unusable.
 */
export function splitSessionByDay(session: Session): DaySlice[] {
  const span = sessionSpan(session);
  if (!span) return [];
  const isSplit = spansDates(span);
  const slices: DaySlice[] = [];
  forEachDayPiece(span.startMs, span.endMs, (_dayStartMs, year, monthIndex, day, seconds) => {
    slices.push({
      dateKey: dateKeyOf(year, monthIndex, day),
      durationSec: seconds,
      originalSession: session,
      isSplit,
    });
  });
  return slices;
}

/** An absent or empty project id means every project. */
export function matchesProject(session: Session, projectId: string | undefined | null): boolean {
  return !projectId || session.projectId === projectId;
}

/** Seconds per date key over every session type, breaks included; days without time have no entry. */
export function dayTotals(
  sessions: readonly Session[],
  projectId?: string | null,
): Map<string, number> {
  const totals = new Map<string, number>();
  for (const session of sessions) {
    if (!isObject(session) || !matchesProject(session, projectId)) continue;
    const span = sessionSpan(session);
    if (!span) continue;
    forEachDayPiece(span.startMs, span.endMs, (_dayStartMs, year, monthIndex, day, seconds) => {
      const key = dateKeyOf(year, monthIndex, day);
      totals.set(key, (totals.get(key) ?? 0) + seconds);
    });
  }
  return totals;
}

/**
 * Whether [start, end) overlaps a stored session other than the one left
 * out. Intervals that only touch do not overlap; every session type counts,
 * and a session whose times cannot be read never overlaps.
 */
export function overlapsExistingSession(
  sessions: readonly Session[],
  start: Date,
  end: Date,
  excludeSessionId?: string | null,
): boolean {
  const startMs = start.getTime();
  const endMs = end.getTime();
  for (const session of sessions) {
    if (!isObject(session)) continue;
    if (excludeSessionId != null && session.id === excludeSessionId) continue;
    if (instantOf(session.startedAt) < endMs && instantOf(session.endedAt) > startMs) return true;
  }
  return false;
}
