// The work of a session list gathered once, so that every figure of the
// statistics view reads it instead of walking all sessions again: the
// view asks for seven figures over up to four periods on each render, and
// a history of 100,000 sessions made that seven walks of every record.
// The index is kept per list and rebuilt when any element of the list (its
// times or any other field a figure reads), or the time zone, changed since
// it was made; what is derived from an index can be kept with it. A
// list that is the last indexed one with new records in front of it (the
// store puts each new session at the head of a new list) gets the last
// index extended by those records instead of one built from every record.
import {
  sessionTimes,
  sessionTimesOf,
  timeZoneMark,
  type SessionTimes,
} from "../calendar/calendarSessionTimes";
import { isObject } from "../records";
import { isUsableWork } from "./statisticsWork";
import type { Session } from "../types";

/** A session's project id, or undefined for a session without one. */
export type ProjectKey = string | undefined;

export interface ProjectDaySum {
  seconds: number;
  /**
   * Where the first work session of the list with time on the day stands,
   * counted from the end of the list's work sessions (the last one is 0):
   * a larger value is earlier in the list. Counted from the end so that
   * records put in front of the list leave the values of the others alone.
   */
  rank: number;
}

export interface DayWork {
  seconds: number;
  projects: Map<ProjectKey, ProjectDaySum>;
}

export interface WorkIndex {
  /** The usable work sessions, in list order. */
  work: SessionTimes[];
  /** Work per local day, keyed by the day's local midnight (ms). */
  byDay: Map<number, DayWork>;
  /** The keys of `byDay`, ascending. */
  days: Float64Array;
  /** Start instant of each element of `work`. */
  starts: Float64Array;
}

interface Kept {
  /** The time zone the day pieces were cut in. */
  zone: string;
  /** The length of the list. */
  count: number;
  /**
   * Each record of the list and what the figures read of it, as when the
   * index was made, from the list's last element to its first (see
   * addMarks). A list grown in front appends the marks of its new records
   * to the array of the list it grew from, unless another list did so
   * first; that list never reads beyond its own count.
   */
  marks: unknown[];
  index: WorkIndex;
}

/** An index made from another by putting the work sessions `front` in front of its own. */
export interface IndexGrowth {
  index: WorkIndex;
  base: WorkIndex;
  front: SessionTimes[];
}

const kept = new WeakMap<readonly unknown[], Kept>();
/** The index built last, which the next list may extend. */
let latest: Kept | null = null;
let lastGrowth: IndexGrowth | null = null;

export function projectKeyOf(session: Session): ProjectKey {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

const marksPerEntry = 9;

/**
 * Appends the marks of list elements, given last first: the record, the
 * times its facts were read from and the fields that the statistics and
 * the focus analytics read, to notice a record replaced or changed in
 * place. A distraction list is marked by its length as well, since one may
 * grow in place. An element that is not a record is marked by null.
 */
function addMarks(marks: unknown[], lastFirst: readonly (SessionTimes | null)[]): void {
  for (const times of lastFirst) {
    if (!times) {
      marks.push(
        null,
        undefined,
        undefined,
        undefined,
        undefined,
        undefined,
        undefined,
        undefined,
        -1,
      );
      continue;
    }
    const { session } = times;
    const distractions: unknown = session.distractions;
    marks.push(
      session,
      times.startedAt,
      times.endedAt,
      session.type,
      session.projectId,
      session.focusRating,
      session.taskId,
      distractions,
      Array.isArray(distractions) ? distractions.length : -1,
    );
  }
}

/**
 * Whether the elements of `sessions` from `offset` on are the records the
 * marks were made from, with the same times and marked fields. One walk
 * over the list and the marks, with no lookup per record.
 */
function holds(known: Kept, sessions: readonly unknown[], offset: number): boolean {
  const { count, marks } = known;
  if (sessions.length - offset !== count) return false;
  const last = sessions.length - 1;
  for (let step = 0; step < count; step += 1) {
    const element = sessions[last - step];
    const at = step * marksPerEntry;
    const record = marks[at];
    if (record === null) {
      if (isObject(element)) return false;
      continue;
    }
    if (element !== record) return false;
    const session = element as Session;
    const distractions: unknown = session.distractions;
    if (
      session.startedAt !== marks[at + 1] ||
      session.endedAt !== marks[at + 2] ||
      session.type !== marks[at + 3] ||
      session.projectId !== marks[at + 4] ||
      session.focusRating !== marks[at + 5] ||
      session.taskId !== marks[at + 6] ||
      distractions !== marks[at + 7] ||
      (Array.isArray(distractions) ? distractions.length : -1) !== marks[at + 8]
    ) {
      return false;
    }
  }
  return true;
}

/** The usable work sessions among entries, in list order. */
function usableWork(entries: readonly (SessionTimes | null)[]): SessionTimes[] {
  const work: SessionTimes[] = [];
  for (const times of entries) if (times && isUsableWork(times)) work.push(times);
  return work;
}

/**
 * Adds work sessions to the day sums, from the last to the first, the last
 * with rank `firstRank`. Days listed in `shared` belong to another index as
 * well and are copied before their first change.
 */
function addToDays(
  byDay: Map<number, DayWork>,
  work: readonly SessionTimes[],
  firstRank: number,
  shared: Set<number> | null,
): void {
  let rank = firstRank;
  for (let position = work.length - 1; position >= 0; position -= 1, rank += 1) {
    const times = work[position];
    const key = projectKeyOf(times.session);
    const { pieces } = times;
    for (let at = 0; at < pieces.length; at += 2) {
      const day = pieces[at];
      const seconds = pieces[at + 1];
      let dayWork = byDay.get(day);
      if (dayWork && shared?.delete(day)) {
        const projects = new Map<ProjectKey, ProjectDaySum>();
        for (const [project, sum] of dayWork.projects) projects.set(project, { ...sum });
        dayWork = { seconds: dayWork.seconds, projects };
        byDay.set(day, dayWork);
      } else if (!dayWork) {
        dayWork = { seconds: 0, projects: new Map() };
        byDay.set(day, dayWork);
      }
      dayWork.seconds += seconds;
      // Walking towards the head, each later visit is earlier in the list.
      const sum = dayWork.projects.get(key);
      if (sum) {
        sum.seconds += seconds;
        sum.rank = rank;
      } else {
        dayWork.projects.set(key, { seconds, rank });
      }
    }
  }
}

function sortedDays(byDay: Map<number, DayWork>): Float64Array {
  return Float64Array.from(byDay.keys()).sort();
}

function build(entries: readonly (SessionTimes | null)[]): WorkIndex {
  const work = usableWork(entries);
  const byDay = new Map<number, DayWork>();
  addToDays(byDay, work, 0, null);
  // Scanning the starts of a whole history takes well under a millisecond,
  // less than sorting them would.
  const starts = Float64Array.from(work, (times) => times.startMs);
  return { work, byDay, days: sortedDays(byDay), starts };
}

/** The index of `base` with the work among `front` put in front of it; `base` is left as it was. */
function extend(base: WorkIndex, front: readonly (SessionTimes | null)[]): WorkIndex {
  const head = usableWork(front);
  if (head.length === 0) return base;
  const index = grown(base, head);
  lastGrowth = { index, base, front: head };
  return index;
}

function grown(base: WorkIndex, head: SessionTimes[]): WorkIndex {
  const byDay = new Map(base.byDay);
  addToDays(byDay, head, base.work.length, new Set(base.byDay.keys()));
  const starts = new Float64Array(head.length + base.starts.length);
  head.forEach((times, position) => {
    starts[position] = times.startMs;
  });
  starts.set(base.starts, head.length);
  const days = byDay.size === base.byDay.size ? base.days : sortedDays(byDay);
  return { work: head.concat(base.work), byDay, days, starts };
}

/** The index of a session list, built on first use and kept while the list is unchanged. */
export function workIndexOf(sessions: readonly Session[]): WorkIndex {
  const zone = timeZoneMark();
  const known = kept.get(sessions);
  if (known && known.zone === zone && holds(known, sessions, 0)) {
    latest = known;
    return known.index;
  }
  const added = latest ? sessions.length - latest.count : 0;
  if (latest && latest.zone === zone && added > 0 && holds(latest, sessions, added)) {
    // Only the new records are read; the others are the last list's, checked just now.
    const front = sessions.slice(0, added).map((session) => sessionTimes(session));
    const size = latest.count * marksPerEntry;
    const marks = latest.marks.length === size ? latest.marks : latest.marks.slice(0, size);
    addMarks(marks, front.slice().reverse());
    latest = { zone, count: sessions.length, marks, index: extend(latest.index, front) };
  } else {
    const entries = sessionTimesOf(sessions);
    const marks: unknown[] = [];
    addMarks(marks, entries.slice().reverse());
    latest = { zone, count: sessions.length, marks, index: build(entries) };
  }
  kept.set(sessions, latest);
  return latest.index;
}

/**
 * How an index was made from the one before, when it was the last one made
 * by putting new work sessions in front of another; what is derived from an
 * index can then be derived from the other's and the new sessions alone.
 */
export function growthOf(index: WorkIndex): IndexGrowth | null {
  return lastGrowth?.index === index ? lastGrowth : null;
}

/** The first position in an ascending array whose value is at least `value`. */
export function lowerBound(values: Float64Array, value: number): number {
  let low = 0;
  let high = values.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (values[middle] < value) low = middle + 1;
    else high = middle;
  }
  return low;
}
