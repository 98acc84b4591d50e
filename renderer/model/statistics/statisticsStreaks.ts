// Runs of consecutive local days with enough work.
import { localDate } from "../calendar/calendarDates";
import { dayInfo } from "../calendar/calendarSessionTimes";
import { defaultStreakMinMinutes } from "../defaults";
import { workIndexOf, type WorkIndex } from "./statisticsIndex";
import type { Session } from "../types";

export interface StreakSummary {
  currentStreak: number;
  bestStreak: number;
}

export { defaultStreakMinMinutes };

interface DayParts {
  year: number;
  monthIndex: number;
  day: number;
}

function nextMidnight({ year, monthIndex, day }: DayParts, step: number): number {
  return localDate(year, monthIndex, day + step).getTime();
}

/**
 * The current streak counts back from yesterday, plus today once today has
 * reached the minimum, so today never breaks it. The best streak is the
 * longest run of qualifying days ever. A minimum that is not a positive
 * number reads as the default: with 0, every day without work would
 * qualify and the walk back would never end.
 */
export function streakStats(
  sessions: readonly Session[],
  minMinutes: number = defaultStreakMinMinutes,
  now: Date = new Date(),
): StreakSummary {
  return streakStatsOf(workIndexOf(sessions), minMinutes, now);
}

/** The same from a list's work index, for a caller that keeps the index of its list. */
export function streakStatsOf(
  index: WorkIndex,
  minMinutes: number = defaultStreakMinMinutes,
  now: Date = new Date(),
): StreakSummary {
  const minutes =
    Number.isFinite(minMinutes) && minMinutes > 0 ? minMinutes : defaultStreakMinMinutes;
  const minimumSec = minutes * 60;

  const qualifying = new Set<number>();
  const { days, byDay } = index;
  for (const dayStartMs of days) {
    if (byDay.get(dayStartMs)!.seconds >= minimumSec) qualifying.add(dayStartMs);
  }

  const today: DayParts = {
    year: now.getFullYear(),
    monthIndex: now.getMonth(),
    day: now.getDate(),
  };
  let currentStreak = qualifying.has(nextMidnight(today, 0)) ? 1 : 0;
  for (let back = 1; qualifying.has(nextMidnight(today, -back)); back += 1) currentStreak += 1;

  // Walking the qualifying days in order gives the same runs as walking every
  // calendar day from the first to the last day with work, without walking
  // the empty years a stray old record would put between them.
  let bestStreak = 0;
  let run = 0;
  let expected = Number.NaN;
  // The days are in ascending order already.
  for (const dayStartMs of qualifying) {
    run = dayStartMs === expected ? run + 1 : 1;
    bestStreak = Math.max(bestStreak, run);
    expected = dayInfo(dayStartMs).nextStartMs;
  }
  return { currentStreak, bestStreak: Math.max(bestStreak, currentStreak) };
}
