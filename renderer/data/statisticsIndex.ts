// The work of a session list gathered once, so that every figure of the
// statistics view reads it instead of walking all sessions again: the
// view asks for seven figures over up to four periods on each render, and
// a history of 100,000 sessions made that seven walks of every record.
// The index is kept per list and rebuilt when any element of the list (its
// times, type or project), or the time zone, changed since it was made.
import { sessionTimesOf, type SessionTimes } from "./calendarSessionTimes";
import { isUsableWork } from "./statisticsWork";
import type { Session } from "./types";

/** A session's project id, or undefined for a session without one. */
export type ProjectKey = string | undefined;

export interface ProjectDaySum {
  seconds: number;
  /** Position in the list of the first work session with time on the day. */
  first: number;
}

export interface DayWork {
  seconds: number;
  /** In order of first occurrence in the list. */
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
  entries: (SessionTimes | null)[];
  /** Type and project id of each entry's session when the index was built. */
  marks: unknown[];
  index: WorkIndex;
}

const kept = new WeakMap<readonly unknown[], Kept>();

export function projectKeyOf(session: Session): ProjectKey {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

function marksOf(entries: readonly (SessionTimes | null)[]): unknown[] {
  const marks = new Array<unknown>(entries.length * 2);
  entries.forEach((times, index) => {
    marks[index * 2] = times?.session.type;
    marks[index * 2 + 1] = times?.session.projectId;
  });
  return marks;
}

/** Whether the list holds the same records as when the index was built, with the same type and project. */
function unchanged(kept: Kept, entries: readonly (SessionTimes | null)[]): boolean {
  if (kept.entries.length !== entries.length) return false;
  for (let index = 0; index < entries.length; index += 1) {
    const times = entries[index];
    if (times !== kept.entries[index]) return false;
    if (
      times &&
      (times.session.type !== kept.marks[index * 2] ||
        times.session.projectId !== kept.marks[index * 2 + 1])
    ) {
      return false;
    }
  }
  return true;
}

function build(entries: readonly (SessionTimes | null)[]): WorkIndex {
  const work: SessionTimes[] = [];
  const byDay = new Map<number, DayWork>();
  for (const times of entries) {
    if (!times || !isUsableWork(times)) continue;
    const position = work.length;
    work.push(times);
    const key = projectKeyOf(times.session);
    const { pieces } = times;
    for (let index = 0; index < pieces.length; index += 2) {
      const day = pieces[index];
      const seconds = pieces[index + 1];
      let dayWork = byDay.get(day);
      if (!dayWork) {
        dayWork = { seconds: 0, projects: new Map() };
        byDay.set(day, dayWork);
      }
      dayWork.seconds += seconds;
      const sum = dayWork.projects.get(key);
      if (sum) sum.seconds += seconds;
      else dayWork.projects.set(key, { seconds, first: position });
    }
  }
  const days = Float64Array.from(byDay.keys()).sort();
  // Scanning the starts of a whole history takes well under a millisecond,
  // less than sorting them would.
  const starts = Float64Array.from(work, (times) => times.startMs);
  return { work, byDay, days, starts };
}

/** The index of a session list, built on first use and kept while the list is unchanged. */
export function workIndexOf(sessions: readonly Session[]): WorkIndex {
  const entries = sessionTimesOf(sessions);
  const known = kept.get(sessions);
  if (known && unchanged(known, entries)) return known.index;
  const index = build(entries);
  kept.set(sessions, { entries: entries.slice(), marks: marksOf(entries), index });
  return index;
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
