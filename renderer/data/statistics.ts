// The figures of the statistics view, computed on every call from the
// store's lists (only each session's parsed times and day pieces are kept
// between calls): the period summary and its comparison with the previous
// period, one value per day, each project's share and the profile of work
// over the hours of the day. Time goes to days through the day slices, so a
// session past midnight counts on both of its days.
import { localDate, monthNames, startOfDay } from "./calendarDates";
import { projectsById } from "./calendarDayDetail";
import type { SessionTimes } from "./calendarSessionTimes";
import { roundPercent, roundTo } from "./decimalRounding";
import type { PeriodRange } from "./statisticsPeriods";
import { forEachPieceNear, hourLabel, recordedSeconds, workTimesOf } from "./statisticsWork";
import type { Project, Session } from "./types";

export * from "./statisticsPeriods";
export * from "./statisticsStreaks";
export { isWorkType } from "./statisticsWork";

export interface TopProject {
  name: string;
  color: string;
  durationSec: number;
}

export interface PeriodSummary {
  totalDurationSec: number;
  workSessionCount: number;
  avgSessionDurationSec: number;
  topProject: TopProject | null;
  hasPrevData: boolean;
  /** Null without previous data; not rounded. */
  diffPercent: number | null;
}

export interface DailyPoint {
  label: string;
  hours: number;
  durationSec: number;
}

export interface ProjectTotal {
  /** The sessions' project id; absent for sessions without one. */
  id?: string;
  name: string;
  color: string;
  durationSec: number;
  percentage: number;
}

export interface HourBucket {
  hour: number;
  hourLabel: string;
  durationSec: number;
  hours: number;
}

export interface HourlyProfile {
  data: HourBucket[];
  peakHour: HourBucket | null;
}

export const generalProjectName = "General";
export const generalProjectColor = "#8B5CF6";

/** At most this many days are drawn, however long a custom range is. */
export const maxDailyPoints = 367;

type ProjectKey = string | undefined;

function projectKeyOf(session: Session): ProjectKey {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

function within(ms: number, from: Date, to: Date): boolean {
  return ms >= from.getTime() && ms <= to.getTime();
}

interface PeriodSums {
  total: number;
  previousTotal: number;
  /** In order of first occurrence. */
  byProject: Map<ProjectKey, number>;
}

function periodSums(work: readonly SessionTimes[], range: PeriodRange): PeriodSums {
  const sums: PeriodSums = { total: 0, previousTotal: 0, byProject: new Map() };
  const startMs = range.start.getTime();
  const endMs = range.end.getTime();
  const prevStartMs = range.prevStart.getTime();
  const prevEndMs = range.prevEnd.getTime();
  // One pass serves both periods; an invalid range holds no day at all.
  const fromMs = Math.min(startMs, prevStartMs);
  const toMs = Math.max(endMs, prevEndMs);
  if (Number.isNaN(fromMs) || Number.isNaN(toMs)) return sums;
  forEachPieceNear(work, fromMs, toMs, (times, dayStartMs, seconds) => {
    if (dayStartMs >= startMs && dayStartMs <= endMs) {
      sums.total += seconds;
      const key = projectKeyOf(times.session);
      sums.byProject.set(key, (sums.byProject.get(key) ?? 0) + seconds);
    }
    if (dayStartMs >= prevStartMs && dayStartMs <= prevEndMs) sums.previousTotal += seconds;
  });
  return sums;
}

function projectLook(
  known: Map<string, Project>,
  key: ProjectKey,
): { name: string; color: string } {
  const project = key === undefined ? undefined : known.get(key);
  return project
    ? { name: project.name, color: project.color }
    : { name: generalProjectName, color: generalProjectColor };
}

export function periodSummary(
  sessions: readonly Session[],
  projects: readonly Project[],
  range: PeriodRange,
): PeriodSummary {
  const work = workTimesOf(sessions);
  let workSessionCount = 0;
  // Counted by the start instant alone; a damaged, overlong record counts nowhere.
  for (const times of work) {
    if (!times.overlong && within(times.startMs, range.start, range.end)) workSessionCount += 1;
  }
  const sums = periodSums(work, range);

  let top: [ProjectKey, number] | null = null;
  for (const entry of sums.byProject) {
    if (top === null || entry[1] > top[1]) top = entry;
  }
  const hasPrevData = sums.previousTotal > 0;
  return {
    totalDurationSec: sums.total,
    workSessionCount,
    avgSessionDurationSec: workSessionCount > 0 ? roundTo(sums.total / workSessionCount) : 0,
    topProject:
      top === null || sums.total <= 0
        ? null
        : { ...projectLook(projectsById(projects), top[0]), durationSec: top[1] },
    hasPrevData,
    diffPercent: hasPrevData
      ? ((sums.total - sums.previousTotal) / sums.previousTotal) * 100
      : null,
  };
}

export function dailySeries(sessions: readonly Session[], range: PeriodRange): DailyPoint[] {
  const first = startOfDay(range.start);
  const fromMs = first.getTime();
  const toMs = range.end.getTime();
  const points: DailyPoint[] = [];
  if (Number.isNaN(fromMs) || Number.isNaN(toMs) || fromMs > toMs) return points;

  const byDay = new Map<number, number>();
  forEachPieceNear(workTimesOf(sessions), fromMs, toMs, (_times, dayStartMs, seconds) => {
    byDay.set(dayStartMs, (byDay.get(dayStartMs) ?? 0) + seconds);
  });

  const [year, monthIndex, day] = [first.getFullYear(), first.getMonth(), first.getDate()];
  for (let offset = 0; points.length < maxDailyPoints; offset += 1) {
    const date = localDate(year, monthIndex, day + offset);
    const midnight = date.getTime();
    if (midnight > toMs) break;
    const durationSec = byDay.get(midnight) ?? 0;
    points.push({
      label: `${date.getDate()} ${monthNames[date.getMonth()].slice(0, 3)}`,
      hours: roundTo(durationSec / 3600, 2),
      durationSec,
    });
  }
  return points;
}

export function projectDistribution(
  sessions: readonly Session[],
  projects: readonly Project[],
  range: PeriodRange,
): ProjectTotal[] {
  const sums = periodSums(workTimesOf(sessions), range);
  const known = projectsById(projects);
  const totals: ProjectTotal[] = [];
  for (const [key, durationSec] of sums.byProject) {
    const entry: ProjectTotal = {
      ...projectLook(known, key),
      durationSec,
      percentage: sums.total > 0 ? roundPercent(durationSec / sums.total, 1) : 0,
    };
    if (key !== undefined) entry.id = key;
    totals.push(entry);
  }
  // Stable sort: equal sums keep their order of first occurrence.
  return totals.sort((a, b) => b.durationSec - a.durationSec);
}

/**
 * Work by hour of the day, for the sessions that start in the period. A
 * session's time goes to its start hour up to the end of that hour and the
 * rest to its end hour; hours in between get nothing. A session whose end
 * cannot be read gives only its first part; one whose span is too long to
 * be real gives nothing.
 */
export function hourlyHistogram(sessions: readonly Session[], range: PeriodRange): HourlyProfile {
  const seconds = new Array<number>(24).fill(0);
  for (const times of workTimesOf(sessions)) {
    if (times.overlong || !within(times.startMs, range.start, range.end)) continue;
    const { startHour, endHour } = times;
    const duration = recordedSeconds(times.session);
    if (startHour === endHour) {
      seconds[startHour] += duration;
      continue;
    }
    const firstPart = (60 - times.startMinute) * 60;
    seconds[startHour] += Math.min(duration, firstPart);
    // An unreadable end has no hour (NaN): nothing goes beyond the first part.
    if (duration > firstPart && Number.isInteger(endHour)) seconds[endHour] += duration - firstPart;
  }
  const data = seconds.map((durationSec, hour) => ({
    hour,
    hourLabel: hourLabel(hour),
    durationSec,
    hours: roundTo(durationSec / 3600, 2),
  }));
  let peakHour: HourBucket | null = null;
  for (const bucket of data) {
    if (bucket.durationSec > (peakHour?.durationSec ?? 0)) peakHour = bucket;
  }
  return { data, peakHour };
}
