// What the statistics view writes and how it reads its settings, apart from
// the drawing: goals, percentages, streak words and the comparison line.
import { formatDecimal, roundPercent } from "../../model/decimalRounding";
import {
  dailyGoalMinutes,
  streakMinimumMinutes as streakMinimum,
  weeklyGoalMinutes,
} from "../../model/goalSettings";
import { hourLabel } from "../../model/statistics/statisticsWork";

export function dailyGoalSec(settings: { dailyGoalMin?: unknown }): number {
  return dailyGoalMinutes(settings.dailyGoalMin) * 60;
}

export function weeklyGoalSec(settings: { weeklyGoalMin?: unknown }): number {
  return weeklyGoalMinutes(settings.weeklyGoalMin) * 60;
}

export function streakMinimumMinutes(settings: { streakMinMinutes?: unknown }): number {
  return streakMinimum(settings.streakMinMinutes);
}

export interface GoalProgress {
  /** Whole percent, at most 100. */
  percent: number;
  met: boolean;
}

export function goalProgress(workSec: number, goalSec: number): GoalProgress {
  return { percent: Math.min(100, roundPercent(workSec / goalSec)), met: workSec >= goalSec };
}

/** A goal in hours with one decimal: 240 minutes read "4.0". */
export function goalHoursText(goalSec: number): string {
  return formatDecimal(goalSec / 3600, 1);
}

/** "1 día", otherwise "días" (0 días, 2 días). */
export function streakDaysText(days: number): string {
  return `${days} ${days === 1 ? "día" : "días"}`;
}

/**
 * The change against the previous period: "+12.5% vs anterior", "-3.0% vs
 * anterior". The sign is the change's own, so a fall that rounds to nothing
 * still reads "-0.0%", beside the downward arrow it is drawn with.
 */
export function comparisonText(diffPercent: number): string {
  const sign = diffPercent >= 0 ? "+" : "-";
  return `${sign}${formatDecimal(Math.abs(diffPercent), 1)}% vs anterior`;
}

/** The hour band of a peak: "09:00 - 10:00", and "23:00 - 24:00" for the last hour. */
export function peakBandText(hour: number): string {
  return `${hourLabel(hour)} - ${hourLabel(hour + 1)}`;
}

/** A mean rating with one decimal, as "4.3". */
export function ratingText(average: number): string {
  return formatDecimal(average, 1);
}

/** The first letter in capitals: "pensamientos" → "Pensamientos". */
export function capitalized(text: string): string {
  return text.charAt(0).toLocaleUpperCase("es") + text.slice(1);
}
