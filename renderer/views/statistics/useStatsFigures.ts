// The figures of the statistics view, each recomputed only when its own
// inputs change: switching the period recomputes the period's figures but
// neither the streak nor the concentration panel, and a change of settings
// other than the streak minimum recomputes nothing but the goals. The
// store hands out a new list whenever a session is added, edited or
// removed, so the list's work index is looked up once per list here and
// every figure reads that one, instead of each checking the whole list
// against its index again.
import { useMemo } from "react";
import { useTodayKey } from "../../kit/useTodayKey";
import { localDate, parseDateKey } from "../../model/calendar/calendarDates";
import { useDataStore } from "../../state/dataStore";
import { focusAnalyticsOf } from "../../model/statistics/focusAnalytics";
import {
  periodFiguresOf,
  periodRange,
  streakStatsOf,
  workIndexOf,
  workSecondsWithin,
  type PeriodKind,
} from "../../model/statistics/statistics";
import { dailyGoalSec, streakMinimumMinutes, weeklyGoalSec } from "./statsText";

export function useStatsFigures(kind: PeriodKind, customStart: string, customEnd: string) {
  const sessions = useDataStore((state) => state.sessions);
  const projects = useDataStore((state) => state.projects);
  const tasks = useDataStore((state) => state.tasks);
  const dailyGoalMin: unknown = useDataStore((state) => state.settings.dailyGoalMin);
  const weeklyGoalMin: unknown = useDataStore((state) => state.settings.weeklyGoalMin);
  const streakMinMinutes: unknown = useDataStore((state) => state.settings.streakMinMinutes);

  // Today, this week, the period and the streak are counted from today's
  // date, which moves on past midnight (or after a sleep over it) while the
  // view stays open; every figure here reads only the date of it. Noon of
  // that date stays on it when a week is counted back in hours across a
  // change of the clock.
  const todayKey = useTodayKey();
  const today = useMemo(() => {
    const midnight = parseDateKey(todayKey);
    return localDate(midnight.getFullYear(), midnight.getMonth(), midnight.getDate(), 12);
  }, [todayKey]);
  const todayRanges = useMemo(
    () => ({
      today: periodRange("today", undefined, undefined, today),
      week: periodRange("week", undefined, undefined, today),
    }),
    [today],
  );
  const range = useMemo(
    () => periodRange(kind, customStart, customEnd, today),
    [kind, customStart, customEnd, today],
  );

  const index = useMemo(() => workIndexOf(sessions), [sessions]);
  const period = useMemo(() => periodFiguresOf(index, projects, range), [index, projects, range]);
  const minimum = streakMinimumMinutes({ streakMinMinutes });
  const streak = useMemo(() => streakStatsOf(index, minimum, today), [index, minimum, today]);
  const focus = useMemo(
    () => focusAnalyticsOf(index, projects, tasks, today),
    [index, projects, tasks, today],
  );
  const goalWork = useMemo(
    () => ({
      today: workSecondsWithin(index, todayRanges.today),
      week: workSecondsWithin(index, todayRanges.week),
    }),
    [index, todayRanges],
  );

  return {
    range,
    ...period,
    streak,
    focus,
    today: { workSec: goalWork.today, goalSec: dailyGoalSec({ dailyGoalMin }) },
    week: { workSec: goalWork.week, goalSec: weeklyGoalSec({ weeklyGoalMin }) },
  };
}
