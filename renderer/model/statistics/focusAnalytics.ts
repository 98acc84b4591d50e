// How the focus ratings and the distractions of work sessions relate to the
// time of day, the project, the task, the weekday and the number of
// distractions, and how the average rating moved over the last eight weeks.
// Works on every recorded work session, whatever period the view shows.
import { textField } from "../recordFields";
import { localDate, startOfWeek } from "../calendar/calendarDates";
import { projectsById } from "../calendar/calendarDayDetail";
import { distractionTimes, type SessionTimes } from "../calendar/calendarSessionTimes";
import {
  distractionsOf,
  IndexedSums,
  KeyedSums,
  ratingOf,
  type CountGroup,
  type RatingGroup,
} from "./focusAnalyticsGroups";
import { isObject } from "../records";
import { growthOf, workIndexOf, type WorkIndex } from "./statisticsIndex";
import { hourLabel } from "./statisticsWork";
import type { Project, Session, Task } from "../types";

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

/** Distractions by category, in order of first occurrence. */
function categoryCounts(work: readonly SessionTimes[]): KeyedSums<string> {
  const counts = new KeyedSums<string>();
  for (const { session } of work) {
    for (const distraction of distractionsOf(session)) {
      if (!isObject(distraction)) continue;
      counts.add(typeof distraction.category === "string" ? distraction.category : "otra", 1);
    }
  }
  return counts;
}

function distractionBucket(session: Session): number {
  return Math.min(distractionsOf(session).length, 2);
}

const bucketLabels = ["0 distracciones", "1 distracciones", "2+ distracciones"];

/** The mean rating of each of the eight weeks up to the current one, oldest first, in one walk. */
function weeklyTrend(sums: FocusSums, now: Date): RatingGroup[] {
  const monday = startOfWeek(now);
  const [year, monthIndex, day] = [monday.getFullYear(), monday.getMonth(), monday.getDate()];
  const bounds = Array.from({ length: trendWeeks + 1 }, (_, week) =>
    localDate(year, monthIndex, day - 7 * (trendWeeks - 1 - week)),
  );
  const boundsMs = bounds.map((date) => date.getTime());
  const totals = new Array<number>(trendWeeks).fill(0);
  const counts = new Array<number>(trendWeeks).fill(0);
  const { ratedStarts, ratedValues } = sums;
  for (let index = 0; index < ratedStarts.length; index += 1) {
    const startMs = ratedStarts[index];
    if (!(startMs >= boundsMs[0] && startMs < boundsMs[trendWeeks])) continue;
    let week = trendWeeks - 1;
    while (startMs < boundsMs[week]) week -= 1;
    totals[week] += ratedValues[index];
    counts[week] += 1;
  }
  return totals.map((total, week) => {
    const weekStart = bounds[week];
    const label = `${String(weekStart.getDate()).padStart(2, "0")}/${String(weekStart.getMonth() + 1).padStart(2, "0")}`;
    return { label, average: counts[week] > 0 ? total / counts[week] : 0, count: counts[week] };
  });
}

function projectKey(session: Session): string | undefined {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

/** What the report adds up, by cheap keys; labels are looked up per report. */
interface FocusSums {
  ratedCount: number;
  ratingSum: number;
  byBand: IndexedSums;
  byProject: KeyedSums<string | undefined>;
  byTask: KeyedSums<string>;
  byWeekday: IndexedSums;
  byBucket: IndexedSums;
  byHour: IndexedSums;
  distractionsByProject: KeyedSums<string | undefined>;
  distractionsByCategory: KeyedSums<string>;
  /** Start instant and rating of each rated session with a readable start. */
  ratedStarts: Float64Array;
  ratedValues: Float64Array;
}

function addUp(work: readonly SessionTimes[]): FocusSums {
  const sums: FocusSums = {
    ratedCount: 0,
    ratingSum: 0,
    byBand: new IndexedSums(4),
    byProject: new KeyedSums(),
    byTask: new KeyedSums(),
    byWeekday: new IndexedSums(7),
    byBucket: new IndexedSums(3),
    byHour: new IndexedSums(24),
    distractionsByProject: new KeyedSums(),
    distractionsByCategory: categoryCounts(work),
    ratedStarts: new Float64Array(0),
    ratedValues: new Float64Array(0),
  };
  const starts: number[] = [];
  const values: number[] = [];
  for (const times of work) {
    const { session } = times;
    const { ms, hours } = distractionTimes(times);
    for (let index = 0; index < ms.length; index += 1) {
      if (Number.isNaN(ms[index])) continue;
      sums.byHour.add(hours[index], 1);
      sums.distractionsByProject.add(projectKey(session), 1);
    }
    const rating = ratingOf(session);
    if (rating === null) continue;
    sums.ratedCount += 1;
    sums.ratingSum += rating;
    // A start that cannot be read has no band, weekday or week; the rating still counts elsewhere.
    if (!Number.isNaN(times.startMs)) {
      sums.byBand.add(Math.floor(times.startHour / 6), rating);
      sums.byWeekday.add(times.startWeekday, rating);
      starts.push(times.startMs);
      values.push(rating);
    }
    sums.byProject.add(projectKey(session), rating);
    if (typeof session.taskId === "string" && session.taskId !== "")
      sums.byTask.add(session.taskId, rating);
    sums.byBucket.add(distractionBucket(session), rating);
  }
  sums.ratedStarts = Float64Array.from(starts);
  sums.ratedValues = Float64Array.from(values);
  return sums;
}

function concatenated(first: Float64Array, second: Float64Array): Float64Array {
  const joined = new Float64Array(first.length + second.length);
  joined.set(first);
  joined.set(second, first.length);
  return joined;
}

/** The sums of a list made of the sessions of `front` followed by those of `back`. */
function joinedSums(front: FocusSums, back: FocusSums): FocusSums {
  return {
    ratedCount: front.ratedCount + back.ratedCount,
    ratingSum: front.ratingSum + back.ratingSum,
    byBand: front.byBand.followedBy(back.byBand),
    byProject: front.byProject.followedBy(back.byProject),
    byTask: front.byTask.followedBy(back.byTask),
    byWeekday: front.byWeekday.followedBy(back.byWeekday),
    byBucket: front.byBucket.followedBy(back.byBucket),
    byHour: front.byHour.followedBy(back.byHour),
    distractionsByProject: front.distractionsByProject.followedBy(back.distractionsByProject),
    distractionsByCategory: front.distractionsByCategory.followedBy(back.distractionsByCategory),
    ratedStarts: concatenated(front.ratedStarts, back.ratedStarts),
    ratedValues: concatenated(front.ratedValues, back.ratedValues),
  };
}

const keptSums = new WeakMap<WorkIndex, FocusSums>();

/**
 * The sums of a list's work index, kept with the index: the index is made
 * anew whenever a record changes in a way the sums would see, and the
 * statistics view asks again on every opening, while a history of 100,000
 * sessions takes a noticeable moment to add up. An index made from the one
 * before by putting new sessions in front (as the store adds a finished
 * session) gets the sums of those before plus the new ones.
 */
function sumsOf(index: WorkIndex): FocusSums {
  const kept = keptSums.get(index);
  if (kept) return kept;
  const growth = growthOf(index);
  const before = growth && keptSums.get(growth.base);
  const sums = before ? joinedSums(addUp(growth.front), before) : addUp(index.work);
  keptSums.set(index, sums);
  return sums;
}

export function focusAnalytics(
  sessions: readonly Session[],
  projects: readonly Project[],
  tasks: readonly Task[],
  now: Date = new Date(),
): FocusReport {
  return focusAnalyticsOf(workIndexOf(sessions), projects, tasks, now);
}

/** The same from the list's work index, for a caller that keeps the index of its list. */
export function focusAnalyticsOf(
  index: WorkIndex,
  projects: readonly Project[],
  tasks: readonly Task[],
  now: Date = new Date(),
): FocusReport {
  const sums = sumsOf(index);
  const knownProjects = projectsById(projects);
  const projectName = (id: string | undefined): string => {
    const project = id === undefined ? undefined : knownProjects.get(id);
    return project ? textField(project, "name", noProjectLabel) : noProjectLabel;
  };
  const taskTitles = new Map<string, string>();
  for (const task of tasks) {
    if (isObject(task) && typeof task.id === "string" && !taskTitles.has(task.id)) {
      taskTitles.set(task.id, textField(task, "title"));
    }
  }

  const byTimeBand = sums.byBand.ratingGroups((band) => timeBandLabels[band]);
  // Stable sort: equal averages keep their order.
  const ranked = [...byTimeBand].sort((a, b) => b.average - a.average);
  const { ratedCount } = sums;
  return {
    ratedCount,
    insufficientData: ratedCount < minRatedForAnalysis,
    averageRating: ratedCount > 0 ? sums.ratingSum / ratedCount : null,
    byTimeBand,
    byProject: sums.byProject.ratingGroups(projectName),
    byTask: sums.byTask.ratingGroups((id) => taskTitles.get(id) ?? deletedTaskLabel),
    byWeekday: sums.byWeekday.ratingGroups((weekday) => weekdayNames[weekday]),
    bestTimeBand: ranked[0] ?? null,
    worstTimeBand: ranked[ranked.length - 1] ?? null,
    distractionsByHour: sums.byHour.countGroups(hourLabel),
    distractionsByProject: sums.distractionsByProject.countGroups(projectName),
    // Largest count first; equal counts keep their order of first occurrence.
    distractionsByCategory: [...sums.distractionsByCategory.sums]
      .map(([label, { count }]) => ({ label, count }))
      .sort((a, b) => b.count - a.count),
    // Listed as 0, 1, 2+ whatever order they occurred in.
    ratingByDistractionCount: [0, 1, 2].flatMap((bucket) => {
      const sum = sums.byBucket.get(bucket);
      return sum
        ? [{ label: bucketLabels[bucket], average: sum.total / sum.count, count: sum.count }]
        : [];
    }),
    weeklyTrend: weeklyTrend(sums, now),
  };
}
