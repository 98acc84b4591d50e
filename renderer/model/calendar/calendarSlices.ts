// Sessions turned into time per local calendar day. Every view that counts
// days goes through here, so a session past midnight is shared between its
// days in the same way everywhere.
import { dayInfo, sessionTimes, sessionTimesOf } from "./calendarSessionTimes";
import { isObject } from "../records";
import type { Session } from "../types";

export { instantOf, maxSessionSpanDays } from "./calendarSpans";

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
 * The session's slices in time order, measured on the span from `startedAt`
 * to `endedAt`, not on `durationSec`. Empty when either time cannot be
 * read, the end is not after the start, or the span is longer than
 * `maxSessionSpanDays`.
 */
export function splitSessionByDay(session: Session): DaySlice[] {
  const times = sessionTimes(session);
  if (!times) return [];
  const slices: DaySlice[] = [];
  const { pieces, isSplit } = times;
  for (let index = 0; index < pieces.length; index += 2) {
    slices.push({
      dateKey: dayInfo(pieces[index]).key,
      durationSec: pieces[index + 1],
      originalSession: session,
      isSplit,
    });
  }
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
  const byDay = new Map<number, number>();
  for (const times of sessionTimesOf(sessions)) {
    if (!times || !matchesProject(times.session, projectId)) continue;
    const { pieces } = times;
    for (let index = 0; index < pieces.length; index += 2) {
      byDay.set(pieces[index], (byDay.get(pieces[index]) ?? 0) + pieces[index + 1]);
    }
  }
  const totals = new Map<string, number>();
  for (const [dayStartMs, seconds] of byDay) totals.set(dayInfo(dayStartMs).key, seconds);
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
  for (const times of sessionTimesOf(sessions)) {
    if (!times || !isObject(times.session)) continue;
    if (excludeSessionId != null && times.session.id === excludeSessionId) continue;
    if (times.startMs < endMs && times.endMs > startMs) return true;
  }
  return false;
}
