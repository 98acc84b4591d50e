// The figures of the statistics view, each recomputed only when its own
// inputs change: switching the period recomputes the period's figures but
// neither the streak nor the concentration panel, and a change of settings
// other than the streak minimum recomputes nothing but the goals.
import { useMemo, useState } from "react";
import { useDataStore } from "../dataStore";
import { focusAnalytics } from "../focusAnalytics";
import {
  periodFigures,
  periodRange,
  periodSummary,
  streakStats,
  type PeriodKind,
} from "../statistics";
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

  const period = useMemo(
    () => periodFigures(sessions, projects, range),
    [sessions, projects, range],
  );
  const minimum = streakMinimumMinutes({ streakMinMinutes });
  const streak = useMemo(() => streakStats(sessions, minimum), [sessions, minimum]);
  const focus = useMemo(
    () => focusAnalytics(sessions, projects, tasks),
    [sessions, projects, tasks],
  );
  const goalWork = useMemo(
    () => ({
      today: periodSummary(sessions, projects, fixedRanges.today).totalDurationSec,
      week: periodSummary(sessions, projects, fixedRanges.week).totalDurationSec,
    }),
    [sessions, projects, fixedRanges],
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
