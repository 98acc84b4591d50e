// How the focus ratings and the distractions of work sessions relate to the
// time of day, the project, the task, the weekday and the number of
// distractions, and how the average rating moved over the last eight weeks.
// Works on every recorded work session, whatever period the view shows.
import { localDate, startOfWeek } from "./calendarDates";
import { projectsById } from "./calendarDayDetail";
import { distractionTimes, type SessionTimes } from "./calendarSessionTimes";
import {
  distractionsOf,
  IndexedSums,
  KeyedSums,
  ratingOf,
  type CountGroup,
  type RatingGroup,
} from "./focusAnalyticsGroups";
import { isObject } from "./records";
import { hourLabel, workTimesOf } from "./statisticsWork";
import type { Project, Session, Task } from "./types";

export { distractionCounts, ratingGroups, ratingOf } from "./focusAnalyticsGroups";
export type { CountGroup, RatingGroup } from "./focusAnalyticsGroups";

export interface FocusReport {
  ratedCount: number;
  insufficientData: boolean;
  averageRating: number | null;
  byTimeBand: RatingGroup[];
  byProject: RatingGroup[];
  byTask: RatingGroup[];
  byWeekday: RatingGroup[];
  bestTimeBand: RatingGroup | null;
  worstTimeBand: RatingGroup | null;
  distractionsByHour: CountGroup[];
  distractionsByProject: CountGroup[];
  distractionsByCategory: CountGroup[];
  /** At most three: "0", "1" and "2+" distractions, empty buckets left out. */
  ratingByDistractionCount: RatingGroup[];
  /** Eight weeks, oldest first; a week without ratings has average 0. */
  weeklyTrend: RatingGroup[];
}

/** Below this many rated sessions the view says there is not enough data. */
export const minRatedForAnalysis = 5;
export const noProjectLabel = "Sin proyecto";
export const deletedTaskLabel = "Tarea eliminada";
export const weekdayNames: readonly string[] = [
  "domingo",
  "lunes",
  "martes",
  "miércoles",
  "jueves",
  "viernes",
  "sábado",
];
const trendWeeks = 8;

const timeBandLabels = ["00–05 h", "06–11 h", "12–17 h", "18–23 h"];

/** The band of six hours that a local hour (0 to 23) falls into. */
export function timeBandLabel(hour: number): string {
  return timeBandLabels[Math.floor(hour / 6)];
}

function categoryCounts(work: readonly SessionTimes[]): CountGroup[] {
  const counts = new Map<string, number>();
  for (const { session } of work) {
    for (const distraction of distractionsOf(session)) {
      if (!isObject(distraction)) continue;
      const category = typeof distraction.category === "string" ? distraction.category : "otra";
      counts.set(category, (counts.get(category) ?? 0) + 1);
    }
  }
  // Stable sort: equal counts keep their order of first occurrence.
  return [...counts].map(([label, count]) => ({ label, count })).sort((a, b) => b.count - a.count);
}

function distractionBucket(session: Session): number {
  return Math.min(distractionsOf(session).length, 2);
}

const bucketLabels = ["0 distracciones", "1 distracciones", "2+ distracciones"];
function weeklyTrend(
  rated: readonly SessionTimes[],
  ratings: readonly number[],
  now: Date,
): RatingGroup[] {
  const monday = startOfWeek(now);
  const [year, monthIndex, day] = [monday.getFullYear(), monday.getMonth(), monday.getDate()];
  const weeks: RatingGroup[] = [];
  for (let back = trendWeeks - 1; back >= 0; back -= 1) {
    const weekStart = localDate(year, monthIndex, day - 7 * back);
    const fromMs = weekStart.getTime();
    const toMs = localDate(year, monthIndex, day - 7 * back + 7).getTime();
    let total = 0;
    let count = 0;
    for (let index = 0; index < rated.length; index += 1) {
      const startMs = rated[index].startMs;
      if (startMs >= fromMs && startMs < toMs) {
        total += ratings[index];
        count += 1;
      }
    }
    const label = `${String(weekStart.getDate()).padStart(2, "0")}/${String(weekStart.getMonth() + 1).padStart(2, "0")}`;
    weeks.push({ label, average: count > 0 ? total / count : 0, count });
  }
  return weeks;
}

function projectKey(session: Session): string | undefined {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

export function focusAnalytics(
  sessions: readonly Session[],
  projects: readonly Project[],
  tasks: readonly Task[],
  now: Date = new Date(),
): FocusReport {
  const work = workTimesOf(sessions);
  const knownProjects = projectsById(projects);
  const projectName = (id: string | undefined): string => {
    const project = id === undefined ? undefined : knownProjects.get(id);
    return project ? project.name : noProjectLabel;
  };
  const taskTitles = new Map<string, string>();
  for (const task of tasks) {
    if (isObject(task) && typeof task.id === "string" && !taskTitles.has(task.id)) {
      taskTitles.set(task.id, task.title);
    }
  }

  const rated: SessionTimes[] = [];
  const ratings: number[] = [];
  let ratingSum = 0;
  const byBand = new IndexedSums(4);
  const byProject = new KeyedSums<string | undefined>();
  const byTask = new KeyedSums<string>();
  const byWeekday = new IndexedSums(7);
  const byBucket = new IndexedSums(3);
  for (const times of work) {
    const { session } = times;
    const rating = ratingOf(session);
    if (rating === null) continue;
    rated.push(times);
    ratings.push(rating);
    ratingSum += rating;
    // A start that cannot be read has no band, weekday or week; the rating still counts elsewhere.
    if (!Number.isNaN(times.startMs)) {
      byBand.add(Math.floor(times.startHour / 6), rating);
      byWeekday.add(times.startWeekday, rating);
    }
    byProject.add(projectKey(session), rating);
    if (typeof session.taskId === "string" && session.taskId !== "")
      byTask.add(session.taskId, rating);
    byBucket.add(distractionBucket(session), rating);
  }

  const byHour = new IndexedSums(24);
  const distractionsByProject = new KeyedSums<string | undefined>();
  for (const times of work) {
    const { ms, hours } = distractionTimes(times);
    for (let index = 0; index < ms.length; index += 1) {
      if (Number.isNaN(ms[index])) continue;
      byHour.add(hours[index], 1);
      distractionsByProject.add(projectKey(times.session), 1);
    }
  }

  const byTimeBand = byBand.ratingGroups((band) => timeBandLabels[band]);
  // Stable sort: equal averages keep their order.
  const ranked = [...byTimeBand].sort((a, b) => b.average - a.average);
  const ratedCount = rated.length;
  return {
    ratedCount,
    insufficientData: ratedCount < minRatedForAnalysis,
    averageRating: ratedCount > 0 ? ratingSum / ratedCount : null,
    byTimeBand,
    byProject: byProject.ratingGroups(projectName),
    byTask: byTask.ratingGroups((id) => taskTitles.get(id) ?? deletedTaskLabel),
    byWeekday: byWeekday.ratingGroups((weekday) => weekdayNames[weekday]),
    bestTimeBand: ranked[0] ?? null,
    worstTimeBand: ranked[ranked.length - 1] ?? null,
    distractionsByHour: byHour.countGroups(hourLabel),
    distractionsByProject: distractionsByProject.countGroups(projectName),
    distractionsByCategory: categoryCounts(work),
    // Listed as 0, 1, 2+ whatever order they occurred in.
    ratingByDistractionCount: [0, 1, 2].flatMap((bucket) => {
      const sum = byBucket.get(bucket);
      return sum
        ? [{ label: bucketLabels[bucket], average: sum.total / sum.count, count: sum.count }]
        : [];
    }),
    weeklyTrend: weeklyTrend(rated, ratings, now),
  };
}
