// The figures of the statistics view: the period summary and its
// comparison with the previous period, one value per day, each project's
// share and the profile of work over the hours of the day. Time goes to days
// through the day slices, so a session past midnight counts on both of its
// days. Each call reads the list's work index (built once per list, see
// statisticsIndex), so it costs the days and sessions of its period rather
// than a walk over every record.
import { textField } from "../recordFields";
import { localDate, monthNames, startOfDay } from "../calendar/calendarDates";
import { projectsById } from "../calendar/calendarDayDetail";
import { roundPercent, roundTo } from "../decimalRounding";
import type { PeriodRange } from "./statisticsPeriods";
import { lowerBound } from "../sortedSearch";
import { workIndexOf, type ProjectKey, type WorkIndex } from "./statisticsIndex";

export { workIndexOf, type WorkIndex } from "./statisticsIndex";
import { hourLabel, recordedSeconds } from "./statisticsWork";
import type { Project, Session } from "../types";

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

/** Visits the work sessions whose start instant lies within a range, in list order. */
function forEachStartWithin(
  index: WorkIndex,
  range: PeriodRange,
  visit: (position: number) => void,
): void {
  const fromMs = range.start.getTime();
  const toMs = range.end.getTime();
  const { starts } = index;
  for (let position = 0; position < starts.length; position += 1) {
    const startMs = starts[position];
    if (startMs >= fromMs && startMs <= toMs) visit(position);
  }
}

/** Visits the days of the index whose midnight lies within [fromMs, toMs]. */
function forEachDayWithin(
  index: WorkIndex,
  fromMs: number,
  toMs: number,
  visit: (dayStartMs: number) => void,
): void {
  if (Number.isNaN(fromMs) || Number.isNaN(toMs)) return;
  const { days } = index;
  for (let at = lowerBound(days, fromMs); at < days.length && days[at] <= toMs; at += 1) {
    visit(days[at]);
  }
}

interface PeriodSums {
  total: number;
  previousTotal: number;
  /** In order of first occurrence. */
  byProject: Map<ProjectKey, number>;
}

function periodSums(index: WorkIndex, range: PeriodRange): PeriodSums {
  const sums: PeriodSums = { total: 0, previousTotal: 0, byProject: new Map() };
  // The rank of each project's first session in the period; larger is earlier in the list.
  const firstSeen = new Map<ProjectKey, number>();
  const projectSeconds = new Map<ProjectKey, number>();
  forEachDayWithin(index, range.start.getTime(), range.end.getTime(), (day) => {
    const dayWork = index.byDay.get(day)!;
    sums.total += dayWork.seconds;
    for (const [key, { seconds, rank }] of dayWork.projects) {
      projectSeconds.set(key, (projectSeconds.get(key) ?? 0) + seconds);
      const seen = firstSeen.get(key);
      if (seen === undefined || rank > seen) firstSeen.set(key, rank);
    }
  });
  forEachDayWithin(index, range.prevStart.getTime(), range.prevEnd.getTime(), (day) => {
    sums.previousTotal += index.byDay.get(day)!.seconds;
  });
  // A project's place is that of the first session in the list with time in the period.
  // The pairs are sorted, not the keys: a sort puts undefined elements last without asking
  // the comparison, and undefined is the key of the sessions without a project.
  const ranked = [...firstSeen].sort((a, b) => b[1] - a[1]);
  for (const [key] of ranked) sums.byProject.set(key, projectSeconds.get(key)!);
  return sums;
}

function projectLook(
  known: Map<string, Project>,
  key: ProjectKey,
): { name: string; color: string } {
  const project = key === undefined ? undefined : known.get(key);
  return project
    ? {
        name: textField(project, "name", generalProjectName),
        color: textField(project, "color", generalProjectColor),
      }
    : { name: generalProjectName, color: generalProjectColor };
}

function summaryOf(
  index: WorkIndex,
  known: Map<string, Project>,
  range: PeriodRange,
  sums: PeriodSums,
): PeriodSummary {
  // Counted by the start instant alone; a damaged, overlong record counts nowhere.
  let workSessionCount = 0;
  forEachStartWithin(index, range, () => {
    workSessionCount += 1;
  });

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
        : { ...projectLook(known, top[0]), durationSec: top[1] },
    hasPrevData,
    diffPercent: hasPrevData
      ? ((sums.total - sums.previousTotal) / sums.previousTotal) * 100
      : null,
  };
}

/** The work seconds of a period's days, as its summary totals them. */
export function workSecondsWithin(index: WorkIndex, range: PeriodRange): number {
  let total = 0;
  forEachDayWithin(index, range.start.getTime(), range.end.getTime(), (day) => {
    total += index.byDay.get(day)!.seconds;
  });
  return total;
}

export function periodSummary(
  sessions: readonly Session[],
  projects: readonly Project[],
  range: PeriodRange,
): PeriodSummary {
  const index = workIndexOf(sessions);
  return summaryOf(index, projectsById(projects), range, periodSums(index, range));
}

function seriesOf(index: WorkIndex, range: PeriodRange): DailyPoint[] {
  const first = startOfDay(range.start);
  const fromMs = first.getTime();
  const toMs = range.end.getTime();
  const points: DailyPoint[] = [];
  if (Number.isNaN(fromMs) || Number.isNaN(toMs) || fromMs > toMs) return points;

  const { byDay } = index;

  const [year, monthIndex, day] = [first.getFullYear(), first.getMonth(), first.getDate()];
  for (let offset = 0; points.length < maxDailyPoints; offset += 1) {
    const date = localDate(year, monthIndex, day + offset);
    const midnight = date.getTime();
    if (midnight > toMs) break;
    const durationSec = byDay.get(midnight)?.seconds ?? 0;
    points.push({
      label: `${date.getDate()} ${monthNames[date.getMonth()].slice(0, 3)}`,
      hours: roundTo(durationSec / 3600, 2),
      durationSec,
    });
  }
  return points;
}

export function dailySeries(sessions: readonly Session[], range: PeriodRange): DailyPoint[] {
  return seriesOf(workIndexOf(sessions), range);
}

function distributionOf(known: Map<string, Project>, sums: PeriodSums): ProjectTotal[] {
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

export function projectDistribution(
  sessions: readonly Session[],
  projects: readonly Project[],
  range: PeriodRange,
): ProjectTotal[] {
  return distributionOf(projectsById(projects), periodSums(workIndexOf(sessions), range));
}

/**
 * Work by hour of the day, for the sessions that start in the period. A
 * session's time goes to its start hour up to the end of that hour and the
 * rest to its end hour; hours in between get nothing. A session whose start or
 * end cannot be read, or whose span is too long to be real, gives nothing.
 */
function hourlyOf(index: WorkIndex, range: PeriodRange): HourlyProfile {
  const seconds = new Array<number>(24).fill(0);
  forEachStartWithin(index, range, (position) => {
    const times = index.work[position];
    const { startHour, endHour } = times;
    const duration = recordedSeconds(times.session);
    if (startHour === endHour) {
      seconds[startHour] += duration;
      return;
    }
    const firstPart = (60 - times.startMinute) * 60;
    seconds[startHour] += Math.min(duration, firstPart);
    // An unreadable end has no hour (NaN): nothing goes beyond the first part.
    if (duration > firstPart && Number.isInteger(endHour)) seconds[endHour] += duration - firstPart;
  });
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

export function hourlyHistogram(sessions: readonly Session[], range: PeriodRange): HourlyProfile {
  return hourlyOf(workIndexOf(sessions), range);
}

export interface PeriodFigures {
  summary: PeriodSummary;
  daily: DailyPoint[];
  distribution: ProjectTotal[];
  hourly: HourlyProfile;
}

/**
 * The four figures of one period at once, as the statistics view shows
 * them: one look at the list's index and one sum over the period's days
 * serve the summary and the distribution alike.
 */
export function periodFigures(
  sessions: readonly Session[],
  projects: readonly Project[],
  range: PeriodRange,
): PeriodFigures {
  return periodFiguresOf(workIndexOf(sessions), projects, range);
}

/** The same from a list's work index, for a caller that keeps the index of its list. */
export function periodFiguresOf(
  index: WorkIndex,
  projects: readonly Project[],
  range: PeriodRange,
): PeriodFigures {
  const known = projectsById(projects);
  const sums = periodSums(index, range);
  return {
    summary: summaryOf(index, known, range, sums),
    daily: seriesOf(index, range),
    distribution: distributionOf(known, sums),
    hourly: hourlyOf(index, range),
  };
}
