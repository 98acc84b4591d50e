// The figures of the statistics view, each recomputed only when its own
// inputs change: switching the period recomputes the period's figures but
// neither the streak nor the concentration panel, and a change of settings
// other than the streak minimum recomputes nothing but the goals. The
// store hands out a new list whenever a session is added, edited or
// removed, so the list's work index is looked up once per list here and
// every figure reads that one, instead of each checking the whole list
// against its index again.
import { useMemo, useState } from "react";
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

  // Today and this week are fixed when the view opens; it does not follow
  // the clock past midnight while it stays open.
  const [fixedRanges] = useState(() => ({
    today: periodRange("today"),
    week: periodRange("week"),
  }));
  const range = useMemo(
    () => periodRange(kind, customStart, customEnd),
    [kind, customStart, customEnd],
  );

  const index = useMemo(() => workIndexOf(sessions), [sessions]);
  const period = useMemo(() => periodFiguresOf(index, projects, range), [index, projects, range]);
  const minimum = streakMinimumMinutes({ streakMinMinutes });
  const streak = useMemo(() => streakStatsOf(index, minimum), [index, minimum]);
  const focus = useMemo(() => focusAnalyticsOf(index, projects, tasks), [index, projects, tasks]);
  const goalWork = useMemo(
    () => ({
      today: workSecondsWithin(index, fixedRanges.today),
      week: workSecondsWithin(index, fixedRanges.week),
    }),
    [index, fixedRanges],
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
