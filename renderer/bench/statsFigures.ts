// What the statistics view computes when it opens on the year, over the
// benches' history.
import { focusAnalytics } from "../model/statistics/focusAnalytics";
import {
  dailySeries,
  hourlyHistogram,
  periodRange,
  periodSummary,
  projectDistribution,
  streakStats,
} from "../model/statistics/statistics";
import type { Session } from "../model/types";
import { NOW, projects, tasks } from "./history";

const year = periodRange("year", undefined, undefined, NOW);
const today = periodRange("today", undefined, undefined, NOW);
const week = periodRange("week", undefined, undefined, NOW);

export function yearViewFigures(list: Session[]): void {
  periodSummary(list, projects, year);
  periodSummary(list, projects, today);
  periodSummary(list, projects, week);
  dailySeries(list, year);
  projectDistribution(list, projects, year);
  hourlyHistogram(list, year);
  streakStats(list, 25, NOW);
  focusAnalytics(list, projects, tasks, NOW);
}
