// How the focus ratings and the distractions of work sessions relate to the
// time of day, the project, the task, the weekday and the number of
// distractions, and how the average rating moved over the last eight weeks.
// Works on every recorded work session, whatever period the view shows.
import { localDate, startOfWeek } from "./calendarDates";
import { projectsById } from "./calendarDayDetail";
import { instantOf } from "./calendarSlices";
import { isObject } from "./records";
import { isWorkSession } from "./statisticsWork";
import type { Project, Session, Task } from "./types";

export interface RatingGroup {
  label: string;
  /** Mean rating, not rounded. */
  average: number;
  count: number;
}

export interface CountGroup {
  label: string;
  count: number;
}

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

/** The session's rating when it is a whole number from 1 to 5, else null. */
export function ratingOf(session: Session): number | null {
  const rating: unknown = session.focusRating;
  return typeof rating === "number" && Number.isInteger(rating) && rating >= 1 && rating <= 5
    ? rating
    : null;
}

/** Groups in order of first occurrence; a null label leaves the item out. */
function groupRatings<T>(
  items: readonly T[],
  ratingFor: (item: T) => number | null,
  labelFor: (item: T) => string | null,
): RatingGroup[] {
  const groups = new Map<string, { total: number; count: number }>();
  for (const item of items) {
    const rating = ratingFor(item);
    if (rating === null) continue;
    const label = labelFor(item);
    if (label === null) continue;
    const group = groups.get(label);
    if (group) {
      group.total += rating;
      group.count += 1;
    } else {
      groups.set(label, { total: rating, count: 1 });
    }
  }
  return [...groups].map(([label, { total, count }]) => ({ label, average: total / count, count }));
}

/** Rating groups of the rated sessions by a label, in order of first occurrence. */
export function ratingGroups(
  sessions: readonly Session[],
  labelOf: (session: Session) => string,
): RatingGroup[] {
  return groupRatings(sessions, ratingOf, labelOf);
}

function distractionsOf(session: Session): unknown[] {
  return Array.isArray(session.distractions) ? session.distractions : [];
}

function byCountThenLabel(a: CountGroup, b: CountGroup): number {
  return b.count - a.count || a.label.localeCompare(b.label, "es");
}

/**
 * Distractions counted by a label made from the session and the time of the
 * distraction; those whose time is not a valid date are skipped. Largest
 * count first, equal counts by label.
 */
export function distractionCounts(
  sessions: readonly Session[],
  labelOf: (session: Session, at: Date) => string,
): CountGroup[] {
  const counts = new Map<string, number>();
  for (const session of sessions) {
    for (const distraction of distractionsOf(session)) {
      if (!isObject(distraction)) continue;
      const atMs = instantOf(distraction.at);
      if (Number.isNaN(atMs)) continue;
      const label = labelOf(session, new Date(atMs));
      counts.set(label, (counts.get(label) ?? 0) + 1);
    }
  }
  return [...counts].map(([label, count]) => ({ label, count })).sort(byCountThenLabel);
}

export function timeBandLabel(hour: number): string {
  if (hour < 6) return "00–05 h";
  if (hour < 12) return "06–11 h";
  if (hour < 18) return "12–17 h";
  return "18–23 h";
}

function hourLabel(hour: number): string {
  return `${String(hour).padStart(2, "0")}:00`;
}

interface RatedSession {
  session: Session;
  rating: number;
  /** NaN when `startedAt` cannot be read; such a session has no band, weekday or week. */
  startMs: number;
  hour: number;
  weekday: number;
}

function categoryCounts(workSessions: readonly Session[]): CountGroup[] {
  const counts = new Map<string, number>();
  for (const session of workSessions) {
    for (const distraction of distractionsOf(session)) {
      if (!isObject(distraction)) continue;
      const category = typeof distraction.category === "string" ? distraction.category : "otra";
      counts.set(category, (counts.get(category) ?? 0) + 1);
    }
  }
  // Stable sort: equal counts keep their order of first occurrence.
  return [...counts].map(([label, count]) => ({ label, count })).sort((a, b) => b.count - a.count);
}

function distractionBucket(session: Session): string {
  const count = distractionsOf(session).length;
  return count === 0 ? "0" : count === 1 ? "1" : "2+";
}

function weeklyTrend(rated: readonly RatedSession[], now: Date): RatingGroup[] {
  const monday = startOfWeek(now);
  const [year, monthIndex, day] = [monday.getFullYear(), monday.getMonth(), monday.getDate()];
  const weeks: RatingGroup[] = [];
  for (let back = trendWeeks - 1; back >= 0; back -= 1) {
    const weekStart = localDate(year, monthIndex, day - 7 * back);
    const fromMs = weekStart.getTime();
    const toMs = localDate(year, monthIndex, day - 7 * back + 7).getTime();
    let total = 0;
    let count = 0;
    for (const item of rated) {
      if (item.startMs >= fromMs && item.startMs < toMs) {
        total += item.rating;
        count += 1;
      }
    }
    const label = `${String(weekStart.getDate()).padStart(2, "0")}/${String(weekStart.getMonth() + 1).padStart(2, "0")}`;
    weeks.push({ label, average: count > 0 ? total / count : 0, count });
  }
  return weeks;
}

export function focusAnalytics(
  sessions: readonly Session[],
  projects: readonly Project[],
  tasks: readonly Task[],
  now: Date = new Date(),
): FocusReport {
  const workSessions = sessions.filter(isWorkSession);
  const rated: RatedSession[] = [];
  for (const session of workSessions) {
    const rating = ratingOf(session);
    if (rating === null) continue;
    const startMs = instantOf(session.startedAt);
    const started = new Date(startMs);
    rated.push({ session, rating, startMs, hour: started.getHours(), weekday: started.getDay() });
  }

  const knownProjects = projectsById(projects);
  const projectName = (session: Session): string => {
    const project =
      typeof session.projectId === "string" ? knownProjects.get(session.projectId) : undefined;
    return project ? project.name : noProjectLabel;
  };
  const taskTitles = new Map<string, string>();
  for (const task of tasks) {
    if (isObject(task) && typeof task.id === "string" && !taskTitles.has(task.id)) {
      taskTitles.set(task.id, task.title);
    }
  }

  const ratingFor = (item: RatedSession) => item.rating;
  const timed = (label: (item: RatedSession) => string) => (item: RatedSession) =>
    Number.isNaN(item.startMs) ? null : label(item);

  const ratedCount = rated.length;
  const ratingSum = rated.reduce((sum, item) => sum + item.rating, 0);
  const byTimeBand = groupRatings(
    rated,
    ratingFor,
    timed((item) => timeBandLabel(item.hour)),
  );
  // Stable sort: equal averages keep their order.
  const ranked = [...byTimeBand].sort((a, b) => b.average - a.average);
  const buckets = groupRatings(rated, ratingFor, (item) => distractionBucket(item.session));

  return {
    ratedCount,
    insufficientData: ratedCount < minRatedForAnalysis,
    averageRating: ratedCount > 0 ? ratingSum / ratedCount : null,
    byTimeBand,
    byProject: groupRatings(rated, ratingFor, (item) => projectName(item.session)),
    byTask: groupRatings(rated, ratingFor, ({ session }) =>
      typeof session.taskId === "string" && session.taskId !== ""
        ? (taskTitles.get(session.taskId) ?? deletedTaskLabel)
        : null,
    ),
    byWeekday: groupRatings(
      rated,
      ratingFor,
      timed((item) => weekdayNames[item.weekday]),
    ),
    bestTimeBand: ranked[0] ?? null,
    worstTimeBand: ranked[ranked.length - 1] ?? null,
    distractionsByHour: distractionCounts(workSessions, (_session, at) => hourLabel(at.getHours())),
    distractionsByProject: distractionCounts(workSessions, (session) => projectName(session)),
    distractionsByCategory: categoryCounts(workSessions),
    ratingByDistractionCount: ["0", "1", "2+"].flatMap((bucket) => {
      const group = buckets.find((candidate) => candidate.label === bucket);
      return group ? [{ ...group, label: `${bucket} distracciones` }] : [];
    }),
    weeklyTrend: weeklyTrend(rated, now),
  };
}
