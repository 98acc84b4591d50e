// Today's work against the daily goal, as the timer view shows it.
import { localDate, parseDateKey } from "../calendar/calendarDates";
import { splitSessionByDay } from "../calendar/calendarSlices";
import { endInstantOf, startInstantOf } from "../calendar/calendarSessionTimes";
import { maxSessionSpanMs } from "../calendar/calendarSpans";
import { isUtcTextAtOrBefore, utcTextOf } from "../calendar/utcTimeText";
import { formatDecimal, roundPercent } from "../decimalRounding";
import { isWorkSession } from "./statisticsWork";
import { changeOf } from "../listChanges";
import type { Session } from "../types";
import { dailyGoalMinutes } from "../goalSettings";

/** The seconds of `session` that lie on the local day `todayKey`, which runs from `fromMs` to `toMs`. */
function secondsOnDay(
  session: unknown,
  todayKey: string,
  fromMs: number,
  toMs: number,
  fromText: string | null,
): number {
  if (!isWorkSession(session as Session)) return 0;
  const record = session as Session;
  if (fromText !== null && isUtcTextAtOrBefore(record.endedAt, fromText)) return 0;
  // Only a span with both times readable, ending after the day begins
  // and starting before it ends, and not too long to be cut into days,
  // can have time on the day.
  const startMs = startInstantOf(record);
  const endMs = endInstantOf(record);
  if (!(endMs > fromMs && startMs < toMs && endMs - startMs <= maxSessionSpanMs)) return 0;
  let total = 0;
  for (const slice of splitSessionByDay(record)) {
    if (slice.dateKey === todayKey) total += slice.durationSec;
  }
  return total;
}

/** Each list's total, with the day it is of, so a list made from another reads only what changed. */
const keptTotals = new WeakMap<readonly unknown[], { day: string; total: number }>();

/**
 * Seconds of recorded work that lie on the local day `todayKey`; breaks do
 * not count. The timer view shows this before anything else, at start-up on
 * records just read, so the history is walked once and nothing is built
 * from it: a session whose end, read from its text alone, is no later than
 * the day's start is passed over unparsed (nearly every recorded one), and
 * only the others have their times read. A list the store made from one
 * whose total is known (a session recorded at a phase's end, an edit, a
 * deletion) takes that total and reads only the sessions the change took
 * out and put in, while the sums stay whole seconds (so exact).
 */
export function todayWorkSeconds(sessions: readonly Session[], todayKey: string): number {
  const day = parseDateKey(todayKey);
  const fromMs = day.getTime();
  const toMs = localDate(day.getFullYear(), day.getMonth(), day.getDate() + 1).getTime();
  if (Number.isNaN(fromMs)) return 0;
  const fromText = utcTextOf(fromMs);
  // The day's bounds say the zone it was counted in.
  const dayMark = `${todayKey} ${fromMs} ${toMs}`;
  const known = keptTotals.get(sessions);
  if (known?.day === dayMark) return known.total;
  const on = (session: unknown) => secondsOnDay(session, todayKey, fromMs, toMs, fromText);
  const change = changeOf(sessions);
  const base = change === null ? undefined : keptTotals.get(change.from);
  let total: number | null = null;
  if (change !== null && base?.day === dayMark && Number.isInteger(base.total)) {
    total = base.total;
    for (const position of change.removed) total -= on(change.from[position]);
    for (const position of change.added) total += on(sessions[position]);
    if (!Number.isInteger(total)) total = null;
  }
  if (total === null) {
    total = 0;
    for (const session of sessions) total += on(session);
  }
  keptTotals.set(sessions, { day: dayMark, total });
  return total;
}

export interface DailyGoalProgress {
  /** Whole percent, from 0 to 100. */
  percent: number;
  reached: boolean;
  /** "4.5h / 4.0h (100%)". */
  text: string;
}

export function dailyGoalProgress(workSec: number, goalMinutes: unknown): DailyGoalProgress {
  const goalSec = dailyGoalMinutes(goalMinutes) * 60;
  const work = Number.isFinite(workSec) && workSec > 0 ? workSec : 0;
  // Rounded on the decimal value, as the statistics round: 0.15 h reads 0.2h
  // and 57.5 % reads 58 %, where the binary fractions would round both down.
  const percent = Math.min(100, roundPercent(work / goalSec));
  const hours = (seconds: number) => formatDecimal(seconds / 3600, 1);
  return {
    percent,
    reached: work >= goalSec,
    text: `${hours(work)}h / ${hours(goalSec)}h (${percent}%)`,
  };
}
