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
  RankedSums,
  ratingOf,
  SmallKeyRankedSums,
  type CountGroup,
  type RatingGroup,
} from "./focusAnalyticsGroups";
import { isObject } from "../records";
import { firstAtLeast, lowerBound } from "../sortedSearch";
import { indexChangeOf, workIndexOf, type IndexChange, type WorkIndex } from "./statisticsIndex";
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

function distractionBucket(session: Session): number {
  return Math.min(distractionsOf(session).length, 2);
}

const bucketLabels = ["0 distracciones", "1 distracciones", "2+ distracciones"];

/**
 * A rated session's start and rating in one number, start × 8 + rating, so
 * that one sorted array holds both: the start is a whole number of
 * milliseconds, kept within ±2^49 so that the product stays exact (a start
 * that far out is nowhere near the weeks of the trend).
 */
function ratedMark(startMs: number, rating: number): number {
  const limit = 2 ** 49;
  return Math.max(-limit, Math.min(limit, Math.floor(startMs))) * 8 + rating;
}

/** The mean rating of each of the eight weeks up to the current one, oldest first. */
function weeklyTrend(sums: FocusSums, now: Date): RatingGroup[] {
  const monday = startOfWeek(now);
  const [year, monthIndex, day] = [monday.getFullYear(), monday.getMonth(), monday.getDate()];
  const bounds = Array.from({ length: trendWeeks + 1 }, (_, week) =>
    localDate(year, monthIndex, day - 7 * (trendWeeks - 1 - week)),
  );
  const { rated } = sums;
  // The bounds are local midnights, whole milliseconds: a start at or after
  // one has a mark at or above bound × 8.
  const places = bounds.map((date) => lowerBound(rated, ratedMark(date.getTime(), 0)));
  return bounds.slice(0, trendWeeks).map((weekStart, week) => {
    let total = 0;
    for (let place = places[week]; place < places[week + 1]; place += 1) {
      total += rated[place] - Math.floor(rated[place] / 8) * 8;
    }
    const count = places[week + 1] - places[week];
    const label = `${String(weekStart.getDate()).padStart(2, "0")}/${String(weekStart.getMonth() + 1).padStart(2, "0")}`;
    return { label, average: count > 0 ? total / count : 0, count };
  });
}

function projectKey(session: Session): string | undefined {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

/**
 * What the report adds up, by cheap keys; labels are looked up per report.
 * Every sum can have sessions taken out as well as put in, so that the sums
 * of an index made by a change of its list are those of the index before
 * with the change applied.
 */
interface FocusSums {
  ratedCount: number;
  ratingSum: number;
  byBand: RankedSums<number>;
  byProject: RankedSums<string | undefined>;
  byTask: RankedSums<string>;
  byWeekday: RankedSums<number>;
  byBucket: RankedSums<number>;
  byHour: RankedSums<number>;
  distractionsByProject: RankedSums<string | undefined>;
  distractionsByCategory: RankedSums<string>;
  /** The marks (ratedMark) of the rated sessions with a readable start, ascending. */
  rated: Float64Array;
}

function emptySums(): FocusSums {
  return {
    ratedCount: 0,
    ratingSum: 0,
    byBand: new SmallKeyRankedSums(4),
    byProject: new RankedSums(),
    byTask: new RankedSums(),
    byWeekday: new SmallKeyRankedSums(7),
    byBucket: new SmallKeyRankedSums(3),
    byHour: new SmallKeyRankedSums(24),
    distractionsByProject: new RankedSums(),
    distractionsByCategory: new RankedSums(),
    rated: new Float64Array(0),
  };
}

function copiedSums(sums: FocusSums): FocusSums {
  return {
    ratedCount: sums.ratedCount,
    ratingSum: sums.ratingSum,
    byBand: sums.byBand.copy(),
    byProject: sums.byProject.copy(),
    byTask: sums.byTask.copy(),
    byWeekday: sums.byWeekday.copy(),
    byBucket: sums.byBucket.copy(),
    byHour: sums.byHour.copy(),
    distractionsByProject: sums.distractionsByProject.copy(),
    distractionsByCategory: sums.distractionsByCategory.copy(),
    rated: sums.rated,
  };
}

/** The sums a session adds to, named so that one that lost its first session can be ranked again. */
type SumName = Exclude<keyof FocusSums, "ratedCount" | "ratingSum" | "rated">;

/** What is done with each addition of a session: put in, taken out, offered as first. */
type Visit = (
  sum: RankedSums<unknown>,
  name: SumName,
  key: unknown,
  value: number,
  at: number,
) => void;

/**
 * Visits every addition a work session makes to the sums: the sum, its
 * name, the key, the value and the place within the session. The same walk
 * serves for putting a session in and for taking it out, so the two cannot
 * differ. The rated marks and the rating count are left to the caller.
 */
function visitAdditions(sums: FocusSums, times: SessionTimes, visit: Visit): void {
  const { session } = times;
  const project = projectKey(session);
  const { ms, hours } = distractionTimes(times);
  for (let index = 0; index < ms.length; index += 1) {
    if (Number.isNaN(ms[index])) continue;
    visit(sums.byHour as RankedSums<unknown>, "byHour", hours[index], 1, 0);
    visit(
      sums.distractionsByProject as RankedSums<unknown>,
      "distractionsByProject",
      project,
      1,
      0,
    );
  }
  const distractions = distractionsOf(session);
  for (let place = 0; place < distractions.length; place += 1) {
    const distraction = distractions[place];
    if (!isObject(distraction)) continue;
    const category = typeof distraction.category === "string" ? distraction.category : "otra";
    visit(
      sums.distractionsByCategory as RankedSums<unknown>,
      "distractionsByCategory",
      category,
      1,
      place,
    );
  }
  const rating = ratingOf(session);
  if (rating === null) return;
  // A start that cannot be read has no band, weekday or week; the rating still counts elsewhere.
  if (!Number.isNaN(times.startMs)) {
    visit(sums.byBand as RankedSums<unknown>, "byBand", Math.floor(times.startHour / 6), rating, 0);
    visit(sums.byWeekday as RankedSums<unknown>, "byWeekday", times.startWeekday, rating, 0);
  }
  visit(sums.byProject as RankedSums<unknown>, "byProject", project, rating, 0);
  if (typeof session.taskId === "string" && session.taskId !== "")
    visit(sums.byTask as RankedSums<unknown>, "byTask", session.taskId, rating, 0);
  visit(sums.byBucket as RankedSums<unknown>, "byBucket", distractionBucket(session), rating, 0);
}

function ratedMarkOf(times: SessionTimes): number | null {
  const rating = ratingOf(times.session);
  return rating === null || Number.isNaN(times.startMs) ? null : ratedMark(times.startMs, rating);
}

/** The rank of the session being added; one visitor serves every session. */
let addedRank = 0;
const putIn: Visit = (sum, _name, key, value, at) => sum.add(key, value, addedRank, at);

function addTo(sums: FocusSums, times: SessionTimes, rank: number): void {
  addedRank = rank;
  visitAdditions(sums, times, putIn);
  const rating = ratingOf(times.session);
  if (rating !== null) {
    sums.ratedCount += 1;
    sums.ratingSum += rating;
  }
}

function addUp(index: WorkIndex): FocusSums {
  const sums = emptySums();
  const marks: number[] = [];
  const { work, ranks } = index;
  for (let position = 0; position < work.length; position += 1) {
    addTo(sums, work[position], ranks[position]);
    const mark = ratedMarkOf(work[position]);
    if (mark !== null) marks.push(mark);
  }
  sums.rated = Float64Array.from(marks).sort();
  return sums;
}

/**
 * The sorted marks with those of `gone` taken out and those of `put` put in,
 * in one walk (a change may touch every session of a task).
 */
function changedMarks(marks: Float64Array, gone: number[], put: number[]): Float64Array {
  if (gone.length === 0 && put.length === 0) return marks;
  gone.sort((a, b) => a - b);
  put.sort((a, b) => a - b);
  const next = new Float64Array(marks.length + put.length);
  let length = 0;
  let nextGone = 0;
  let nextPut = 0;
  for (const mark of marks) {
    while (nextGone < gone.length && gone[nextGone] < mark) nextGone += 1;
    if (nextGone < gone.length && gone[nextGone] === mark) {
      nextGone += 1;
      continue;
    }
    while (nextPut < put.length && put[nextPut] <= mark) next[length++] = put[nextPut++];
    next[length++] = mark;
  }
  while (nextPut < put.length) next[length++] = put[nextPut++];
  return next.slice(0, length);
}

/**
 * The sums of `index` from those of the index it was made from and the
 * change: the sessions taken out removed, those put in added. A key whose
 * first session was taken out is ranked again from the index's sessions.
 */
function changedSums(before: FocusSums, change: IndexChange, index: WorkIndex): FocusSums {
  const sums = copiedSums(before);
  const lost: LostFirst[] = [];
  const goneMarks: number[] = [];
  change.gone.forEach((times, entry) => {
    const rank = change.goneRanks[entry];
    visitAdditions(sums, times, (sum, name, key, value, at) => {
      if (sum.remove(key, value, rank, at)) lost.push({ sum, name, key, rank, at });
    });
    const rating = ratingOf(times.session);
    if (rating !== null) {
      sums.ratedCount -= 1;
      sums.ratingSum -= rating;
    }
    const mark = ratedMarkOf(times);
    if (mark !== null) goneMarks.push(mark);
  });
  const putMarks: number[] = [];
  change.put.forEach((times, entry) => {
    addTo(sums, times, change.putRanks[entry]);
    const mark = ratedMarkOf(times);
    if (mark !== null) putMarks.push(mark);
  });
  sums.rated = changedMarks(before.rated, goneMarks, putMarks);
  // A session put in ahead of the one taken out has become the key's first already.
  const stillLost = lost.filter(({ sum, key, rank, at }) => sum.isFirst(key, rank, at));
  if (stillLost.length > 0) rankLostAgain(sums, stillLost, index);
  return sums;
}

/** A key whose first session was taken out, and where that session stood. */
interface LostFirst {
  sum: RankedSums<unknown>;
  name: SumName;
  key: unknown;
  rank: number;
  at: number;
}

/**
 * Finds again the first session of each key that lost it. No remaining
 * session of the key stands before the one taken out, so the walk starts
 * there and goes down the list until every key has met its next session,
 * which for the keys the figures have (projects, hours, categories) is
 * seldom far.
 */
function rankLostAgain(sums: FocusSums, lost: LostFirst[], index: WorkIndex): void {
  const { work, ranks } = index;
  const pending = new Map<SumName, Set<unknown>>();
  let highest = Number.NEGATIVE_INFINITY;
  for (const { sum, name, key, rank } of lost) {
    sum.forgetFirst(key);
    const keys = pending.get(name) ?? new Set<unknown>();
    keys.add(key);
    pending.set(name, keys);
    highest = Math.max(highest, rank);
  }
  let left = 0;
  for (const keys of pending.values()) left += keys.size;
  const met: [Set<unknown>, unknown][] = [];
  // Ranks fall along the list: the first place whose rank is at most the highest one lost.
  const start = firstAtLeast(ranks.length, (place) => -ranks[place], -highest);
  for (let position = start; position < work.length && left > 0; position += 1) {
    const rank = ranks[position];
    visitAdditions(sums, work[position], (sum, name, key, _value, at) => {
      const keys = pending.get(name);
      if (!keys?.has(key)) return;
      sum.rankAgain(key, rank, at);
      met.push([keys, key]);
    });
    // Only once the whole session is seen: a category may come up again further in it.
    for (const [keys, key] of met) if (keys.delete(key)) left -= 1;
    met.length = 0;
  }
}

const keptSums = new WeakMap<WorkIndex, FocusSums>();

/** How many changes back kept sums are looked for before the sums are added up anew. */
const longestChain = 8;

/**
 * The sums of a list's work index, kept with the index: the index is made
 * anew whenever a record changes in a way the sums would see, and the
 * statistics view asks again on every opening, while a history of 100,000
 * sessions takes a noticeable moment to add up. An index made from another
 * by a change of its list (a session added, edited or deleted) gets the
 * other's sums with the change applied, when the other's are known.
 */
function sumsOf(index: WorkIndex): FocusSums {
  const known = keptSums.get(index);
  if (known) return known;
  const steps: [WorkIndex, IndexChange][] = [];
  let base: WorkIndex | undefined = index;
  let sums: FocusSums | undefined;
  while (base && steps.length < longestChain) {
    const change = indexChangeOf(base);
    if (!change) break;
    steps.push([base, change]);
    base = change.base.deref();
    sums = base && keptSums.get(base);
    if (sums) break;
  }
  if (!sums) {
    sums = addUp(index);
  } else {
    for (let step = steps.length - 1; step >= 0; step -= 1) {
      const [next, change] = steps[step];
      sums = changedSums(sums, change, next);
      if (step > 0) keptSums.set(next, sums);
    }
  }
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
    distractionsByCategory: sums.distractionsByCategory
      .inOrder()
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
