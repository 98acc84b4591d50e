// The work of a session list gathered once, so that every figure of the
// statistics view reads it instead of walking all sessions again: the
// view asks for seven figures over up to four periods on each render, and
// a history of 100,000 sessions made that seven walks of every record.
// The index is kept per list and rebuilt when any element of the list (its
// times or any other field a figure reads), or the time zone, changed since
// it was made; what is derived from an index can be kept with it. A list
// the store made from an indexed one (a session added, edited or deleted,
// see listChanges) gets that index with the change applied: the changed
// records' day pieces taken out and put in. A list that is the last indexed
// one with new records in front of it gets the last index extended by those
// records. Either way the new list is then checked against what its index
// was made from, and built from every record when anything else changed.
// An index made either way records the work sessions the change took out
// and put in (indexChangeOf), so that what was derived from the index
// before (the focus analytics) can follow the change instead of being
// derived again from every session.
import {
  sessionTimes,
  sessionTimesOf,
  timeZoneMark,
  type SessionTimes,
} from "../calendar/calendarSessionTimes";
import { changeOf, keptBack, keptPositions, type ListChange } from "../listChanges";
import { isObject } from "../records";
import { isUsableWork } from "./statisticsWork";
import type { Session } from "../types";
import { lowerBound } from "../sortedSearch";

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
  /** The position in the list of each element of `work`. */
  positions: Int32Array;
  /**
   * The order key of each element of `work`, falling along the list: the
   * ranks of the day sums are these (see ProjectDaySum).
   */
  ranks: Float64Array;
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

/**
 * How an index was made from another by a change of its list: the work
 * sessions taken out and those put in, each with its rank (see
 * WorkIndex.ranks); every other work session is the other index's, with
 * the same rank. The other index is held weakly, so that a run of changes
 * does not keep every index before it alive.
 */
export interface IndexChange {
  base: WeakRef<WorkIndex>;
  gone: readonly SessionTimes[];
  goneRanks: readonly number[];
  put: readonly SessionTimes[];
  putRanks: readonly number[];
}

const kept = new WeakMap<readonly unknown[], Kept>();
/** The index built last, which the next list may extend. */
let latest: Kept | null = null;
const indexChanges = new WeakMap<WorkIndex, IndexChange>();

function recordChange(
  index: WorkIndex,
  base: WorkIndex,
  gone: readonly SessionTimes[],
  goneRanks: ArrayLike<number>,
  put: readonly SessionTimes[],
  putRanks: ArrayLike<number>,
): void {
  if (index === base) return;
  indexChanges.set(index, {
    base: new WeakRef(base),
    gone,
    goneRanks: Array.from(goneRanks),
    put,
    putRanks: Array.from(putRanks),
  });
}

export function projectKeyOf(session: Session): ProjectKey {
  return typeof session.projectId === "string" ? session.projectId : undefined;
}

const marksPerEntry = 9;

/**
 * Marks arrays that a list made by an edit or a deletion changed in place
 * instead of copying them (a copy of a long history's marks costs more than
 * the rest of the change): only that list, or one grown from it since, may
 * trust them. Any other list that shared the array is indexed anew if it is
 * ever asked for again.
 */
const marksTakenBy = new WeakMap<unknown[], Kept>();

/** Passes marks that a change took on to a list that grew them further. */
function passMarksOn(marks: unknown[], to: Kept): void {
  if (marksTakenBy.has(marks)) marksTakenBy.set(marks, to);
}

/**
 * Appends the marks of list elements, given last first: the record, the
 * times its facts were read from and the fields that the statistics and
 * the focus analytics read, to notice a record replaced or changed in
 * place. A distraction list is marked by its length as well, since one may
 * grow in place. An element that is not a record is marked by null.
 */
function addMarks(marks: unknown[], lastFirst: readonly (SessionTimes | null)[]): void {
  for (const times of lastFirst) {
    markEntry(marks, marks.length, times);
  }
}

/** Writes the marks of one list element at `at`. */
function markEntry(marks: unknown[], at: number, times: SessionTimes | null): void {
  if (!times) {
    marks[at] = null;
    for (let slot = 1; slot < marksPerEntry - 1; slot += 1) marks[at + slot] = undefined;
    marks[at + marksPerEntry - 1] = -1;
    return;
  }
  const { session } = times;
  const distractions: unknown = session.distractions;
  marks[at] = session;
  marks[at + 1] = times.startedAt;
  marks[at + 2] = times.endedAt;
  marks[at + 3] = session.type;
  marks[at + 4] = session.projectId;
  marks[at + 5] = session.focusRating;
  marks[at + 6] = session.taskId;
  marks[at + 7] = distractions;
  marks[at + 8] = Array.isArray(distractions) ? distractions.length : -1;
}

/**
 * Whether the elements of `sessions` from `offset` on are the records the
 * marks were made from, with the same times and marked fields. One walk
 * over the list and the marks, with no lookup per record.
 */
function holds(known: Kept, sessions: readonly unknown[], offset: number): boolean {
  const { count, marks } = known;
  const owner = marksTakenBy.get(marks);
  if (owner !== undefined && owner !== known) return false;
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

/** The usable work sessions among entries, in list order, with their positions. */
function usableWork(entries: readonly (SessionTimes | null)[]): {
  work: SessionTimes[];
  positions: number[];
} {
  const work: SessionTimes[] = [];
  const positions: number[] = [];
  entries.forEach((times, position) => {
    if (times && isUsableWork(times)) {
      work.push(times);
      positions.push(position);
    }
  });
  return { work, positions };
}

/** Ranks falling along `count` elements, the last one `lastRank`. */
function fallingRanks(count: number, lastRank: number): Float64Array {
  const ranks = new Float64Array(count);
  for (let position = 0; position < count; position += 1) {
    ranks[position] = lastRank + count - 1 - position;
  }
  return ranks;
}

/** The day's sums, copied first when they belong to another index as well (listed in `shared`). */
function ownDay(
  byDay: Map<number, DayWork>,
  day: number,
  shared: Set<number> | null,
): DayWork | undefined {
  const dayWork = byDay.get(day);
  if (!dayWork || !shared?.delete(day)) return dayWork;
  const projects = new Map<ProjectKey, ProjectDaySum>();
  for (const [project, sum] of dayWork.projects) projects.set(project, { ...sum });
  const copy = { seconds: dayWork.seconds, projects };
  byDay.set(day, copy);
  return copy;
}

/**
 * Adds work sessions with their ranks to the day sums. Days listed in
 * `shared` belong to another index as well and are copied before their
 * first change.
 */
function addToDays(
  byDay: Map<number, DayWork>,
  work: readonly SessionTimes[],
  ranks: Float64Array,
  shared: Set<number> | null,
): void {
  for (let position = work.length - 1; position >= 0; position -= 1) {
    const times = work[position];
    const rank = ranks[position];
    const key = projectKeyOf(times.session);
    const { pieces } = times;
    for (let at = 0; at < pieces.length; at += 2) {
      const day = pieces[at];
      const seconds = pieces[at + 1];
      let dayWork = ownDay(byDay, day, shared);
      if (!dayWork) {
        dayWork = { seconds: 0, projects: new Map() };
        byDay.set(day, dayWork);
      }
      dayWork.seconds += seconds;
      const sum = dayWork.projects.get(key);
      if (sum) {
        sum.seconds += seconds;
        sum.rank = Math.max(sum.rank, rank);
      } else {
        dayWork.projects.set(key, { seconds, rank });
      }
    }
  }
}

/**
 * Takes work sessions with their ranks out of the day sums. A project's sum
 * whose rank was that of a session taken out is listed in `lost`, to be
 * ranked again from the sessions that remain.
 */
function removeFromDays(
  byDay: Map<number, DayWork>,
  work: readonly SessionTimes[],
  ranks: readonly number[],
  shared: Set<number> | null,
  lost: Map<number, Set<ProjectKey>>,
): void {
  work.forEach((times, entry) => {
    const key = projectKeyOf(times.session);
    const { pieces } = times;
    for (let at = 0; at < pieces.length; at += 2) {
      const day = pieces[at];
      const dayWork = ownDay(byDay, day, shared);
      const sum = dayWork?.projects.get(key);
      if (!dayWork || !sum) continue;
      // Whole seconds: the sums go back to exactly what they were without the session.
      dayWork.seconds -= pieces[at + 1];
      sum.seconds -= pieces[at + 1];
      if (sum.seconds <= 0) dayWork.projects.delete(key);
      else if (sum.rank === ranks[entry]) {
        const keys = lost.get(day) ?? new Set<ProjectKey>();
        keys.add(key);
        lost.set(day, keys);
      }
      if (dayWork.projects.size === 0) byDay.delete(day);
    }
  });
}

/** Ranks the project sums listed in `lost` again from the index's work sessions. */
function rankAgain(index: WorkIndex, lost: Map<number, Set<ProjectKey>>): void {
  const { work, ranks, byDay } = index;
  const best = new Map<number, Map<ProjectKey, number>>();
  for (let position = 0; position < work.length; position += 1) {
    const times = work[position];
    const { pieces } = times;
    for (let at = 0; at < pieces.length; at += 2) {
      const keys = lost.get(pieces[at]);
      const key = projectKeyOf(times.session);
      if (!keys?.has(key)) continue;
      const ranked = best.get(pieces[at]) ?? new Map<ProjectKey, number>();
      ranked.set(key, Math.max(ranked.get(key) ?? Number.NEGATIVE_INFINITY, ranks[position]));
      best.set(pieces[at], ranked);
    }
  }
  for (const [day, keys] of lost) {
    for (const key of keys) {
      const sum = byDay.get(day)?.projects.get(key);
      const rank = best.get(day)?.get(key);
      if (sum && rank !== undefined) sum.rank = rank;
    }
  }
}

function sortedDays(byDay: Map<number, DayWork>): Float64Array {
  return Float64Array.from(byDay.keys()).sort();
}

function build(entries: readonly (SessionTimes | null)[]): WorkIndex {
  const { work, positions } = usableWork(entries);
  const ranks = fallingRanks(work.length, 0);
  const byDay = new Map<number, DayWork>();
  addToDays(byDay, work, ranks, null);
  // Scanning the starts of a whole history takes well under a millisecond,
  // less than sorting them would.
  const starts = Float64Array.from(work, (times) => times.startMs);
  return {
    work,
    byDay,
    days: sortedDays(byDay),
    starts,
    positions: Int32Array.from(positions),
    ranks,
  };
}

/** The index of `base` with the work among `front` put in front of it; `base` is left as it was. */
function extend(base: WorkIndex, front: readonly (SessionTimes | null)[]): WorkIndex {
  const { work: head, positions: headPositions } = usableWork(front);
  return grown(base, head, headPositions, front.length);
}

function grown(
  base: WorkIndex,
  head: SessionTimes[],
  headPositions: number[],
  added: number,
): WorkIndex {
  const positions = new Int32Array(head.length + base.positions.length);
  positions.set(headPositions);
  for (let entry = 0; entry < base.positions.length; entry += 1) {
    positions[head.length + entry] = base.positions[entry] + added;
  }
  if (head.length === 0) {
    const same = { ...base, positions };
    recordChange(same, base, [], [], [], []);
    return same;
  }
  const byDay = new Map(base.byDay);
  const headRanks = fallingRanks(head.length, base.work.length > 0 ? base.ranks[0] + 1 : 0);
  addToDays(byDay, head, headRanks, new Set(base.byDay.keys()));
  const starts = new Float64Array(head.length + base.starts.length);
  head.forEach((times, position) => {
    starts[position] = times.startMs;
  });
  starts.set(base.starts, head.length);
  const ranks = new Float64Array(head.length + base.ranks.length);
  ranks.set(headRanks);
  ranks.set(base.ranks, head.length);
  const days = byDay.size === base.byDay.size ? base.days : sortedDays(byDay);
  const index = { work: head.concat(base.work), byDay, days, starts, positions, ranks };
  recordChange(index, base, [], [], head, headRanks);
  return index;
}

/**
 * Ranks for the runs of new work sessions (NaN in `ranks`) between the
 * kept ones, falling along the list like theirs. False when two kept
 * neighbours leave no room between them (after very many edits at one
 * place), and the index is better built anew.
 */
function rankNewEntries(ranks: Float64Array): boolean {
  let at = 0;
  while (at < ranks.length) {
    if (!Number.isNaN(ranks[at])) {
      at += 1;
      continue;
    }
    let end = at;
    while (end < ranks.length && Number.isNaN(ranks[end])) end += 1;
    const count = end - at;
    const higher = at > 0 ? ranks[at - 1] : Number.NaN;
    const lower = end < ranks.length ? ranks[end] : Number.NaN;
    for (let step = 0; step < count; step += 1) {
      let rank: number;
      if (Number.isNaN(higher)) rank = (Number.isNaN(lower) ? 0 : lower) + count - step;
      else if (Number.isNaN(lower)) rank = higher - 1 - step;
      else rank = higher - ((step + 1) * (higher - lower)) / (count + 1);
      if (rank >= higher || rank <= lower) return false;
      ranks[at + step] = rank;
    }
    at = end;
  }
  return true;
}

/**
 * The kept index of `sessions`, made from that of `change.from` (`base`)
 * and the change: the work sessions left out taken out of the day sums, the
 * ones put in added, the rest moved to their new positions. Null when the
 * index is better built anew.
 */
function changed(base: Kept, change: ListChange, sessions: readonly Session[]): Kept | null {
  const old = base.index;
  const moved = keptPositions(change, sessions.length);
  const fresh = new Map<number, SessionTimes | null>();
  for (const position of change.added) fresh.set(position, sessionTimes(sessions[position]));

  const work: SessionTimes[] = [];
  const positions: number[] = [];
  const ranks: number[] = [];
  const gone: SessionTimes[] = [];
  const goneRanks: number[] = [];
  const added: SessionTimes[] = [];
  /** Where each of `added` stands in `work`. */
  const addedAt: number[] = [];
  let nextAdded = 0;
  const putAddedBefore = (limit: number) => {
    for (; nextAdded < change.added.length && change.added[nextAdded] < limit; nextAdded += 1) {
      const position = change.added[nextAdded];
      const times = fresh.get(position);
      if (!times || !isUsableWork(times)) continue;
      work.push(times);
      positions.push(position);
      ranks.push(Number.NaN);
      added.push(times);
      addedAt.push(work.length - 1);
    }
  };
  for (let entry = 0; entry < old.work.length; entry += 1) {
    const position = moved[old.positions[entry]];
    if (position < 0) {
      gone.push(old.work[entry]);
      goneRanks.push(old.ranks[entry]);
      continue;
    }
    putAddedBefore(position);
    work.push(old.work[entry]);
    positions.push(position);
    ranks.push(old.ranks[entry]);
  }
  putAddedBefore(sessions.length);

  const rankArray = Float64Array.from(ranks);
  if (!rankNewEntries(rankArray)) return null;
  const byDay = new Map(old.byDay);
  const shared = new Set(old.byDay.keys());
  const lost = new Map<number, Set<ProjectKey>>();
  removeFromDays(byDay, gone, goneRanks, shared, lost);
  const addedRanks = Float64Array.from(addedAt, (at) => rankArray[at]);
  addToDays(byDay, added, addedRanks, shared);
  const sameDays = byDay.size === old.byDay.size && [...old.days].every((day) => byDay.has(day));
  const index: WorkIndex = {
    work,
    byDay,
    days: sameDays ? old.days : sortedDays(byDay),
    starts: Float64Array.from(work, (times) => times.startMs),
    positions: Int32Array.from(positions),
    ranks: rankArray,
  };
  if (lost.size > 0) rankAgain(index, lost);
  recordChange(index, old, gone, goneRanks, added, addedRanks);

  // The marks of the new list: the kept elements' moved, the new ones made.
  const count = sessions.length;
  const marks = new Array<unknown>(count * marksPerEntry);
  for (let position = 0; position < moved.length; position += 1) {
    const target = moved[position];
    if (target < 0) continue;
    const from = (base.count - 1 - position) * marksPerEntry;
    const to = (count - 1 - target) * marksPerEntry;
    for (let slot = 0; slot < marksPerEntry; slot += 1) marks[to + slot] = base.marks[from + slot];
  }
  for (const [position, times] of fresh) {
    markEntry(marks, (count - 1 - position) * marksPerEntry, times);
  }
  return { zone: base.zone, count, marks, index };
}

/** A copy of a typed array with `count` elements at `at` left out and `items` put in their place. */
function spliced<T extends Float64Array | Int32Array>(
  array: T,
  at: number,
  count: number,
  items: readonly number[],
): T {
  const next = new (array.constructor as new (length: number) => T)(
    array.length - count + items.length,
  );
  next.set(array.subarray(0, at));
  next.set(items, at);
  next.set(array.subarray(at + count), at + items.length);
  return next;
}

/** At most this many records changed are applied one by one; more are merged in one walk. */
const fewChanges = 16;

/**
 * The same as `changed` for the store's usual changes, made with copies of
 * whole arrays (which the engine does in one go) instead of a walk: new
 * sessions in front, a few records replaced where they stand, or a few
 * left out. Undefined for any other change.
 */
function changedFew(
  base: Kept,
  change: ListChange,
  sessions: readonly Session[],
): Kept | null | undefined {
  const { removed, added } = change;
  const count = sessions.length;
  if (removed.length === 0 && added.every((position, at) => position === at)) {
    const front = sessions.slice(0, added.length).map((session) => sessionTimes(session));
    const size = base.count * marksPerEntry;
    // Marks grow at the end: a list that grew from the same list first keeps its own count.
    const marks = base.marks.length === size ? base.marks : base.marks.slice(0, size);
    addMarks(marks, front.slice().reverse());
    const grownKept = { zone: base.zone, count, marks, index: extend(base.index, front) };
    passMarksOn(marks, grownKept);
    return grownKept;
  }
  const inPlace =
    removed.length === added.length && removed.every((position, at) => position === added[at]);
  if (removed.length > fewChanges || !(inPlace || added.length === 0)) return undefined;

  const old = base.index;
  const work = old.work.slice();
  let { positions, starts, ranks } = old;
  const gone: SessionTimes[] = [];
  const goneRanks: number[] = [];
  const put: SessionTimes[] = [];
  const putRanks: number[] = [];
  const taken = base.marks;
  let marks = taken;
  // From the last position to the first, so that each change leaves the places before it alone.
  for (let step = removed.length - 1; step >= 0; step -= 1) {
    const position = removed[step];
    const entry = lowerBound(positions, position);
    const wasWork = entry < positions.length && positions[entry] === position;
    const at = (base.count - 1 - position) * marksPerEntry;
    if (wasWork) {
      gone.push(work[entry]);
      goneRanks.push(ranks[entry]);
    }
    if (!inPlace) {
      if (wasWork) {
        work.splice(entry, 1);
        starts = spliced(starts, entry, 1, []);
        ranks = spliced(ranks, entry, 1, []);
        positions = spliced(positions, entry, 1, []);
      }
      // The elements after the one left out move up by one.
      if (positions === old.positions) positions = positions.slice();
      for (let later = entry; later < positions.length; later += 1) positions[later] -= 1;
      marks.splice(at, marksPerEntry);
      continue;
    }
    const times = sessionTimes(sessions[position]);
    markEntry(marks, at, times);
    const isWork = times !== null && isUsableWork(times);
    if (isWork && wasWork) {
      work[entry] = times;
      if (starts === old.starts) starts = starts.slice();
      starts[entry] = times.startMs;
      put.push(times);
      putRanks.push(ranks[entry]);
    } else if (wasWork) {
      work.splice(entry, 1);
      starts = spliced(starts, entry, 1, []);
      ranks = spliced(ranks, entry, 1, []);
      positions = spliced(positions, entry, 1, []);
    } else if (isWork) {
      // Between the work sessions before and after it in the list.
      const higher = entry > 0 ? ranks[entry - 1] : Number.NaN;
      const lower = entry < ranks.length ? ranks[entry] : Number.NaN;
      const rank = Number.isNaN(higher)
        ? Number.isNaN(lower)
          ? 0
          : lower + 1
        : Number.isNaN(lower)
          ? higher - 1
          : (higher + lower) / 2;
      if (rank >= higher || rank <= lower) return null;
      work.splice(entry, 0, times);
      starts = spliced(starts, entry, 0, [times.startMs]);
      ranks = spliced(ranks, entry, 0, [rank]);
      positions = spliced(positions, entry, 0, [position]);
      put.push(times);
      putRanks.push(rank);
    }
  }
  if (marks.length !== count * marksPerEntry) marks = marks.slice(0, count * marksPerEntry);

  const byDay = new Map(old.byDay);
  const shared = new Set(old.byDay.keys());
  const lost = new Map<number, Set<ProjectKey>>();
  removeFromDays(byDay, gone, goneRanks, shared, lost);
  addToDays(byDay, put, Float64Array.from(putRanks), shared);
  const sameDays = byDay.size === old.byDay.size && old.days.every((day) => byDay.has(day));
  const index: WorkIndex = {
    work,
    byDay,
    days: sameDays ? old.days : sortedDays(byDay),
    starts,
    positions,
    ranks,
  };
  if (lost.size > 0) rankAgain(index, lost);
  recordChange(index, old, gone, goneRanks, put, putRanks);
  const next = { zone: base.zone, count, marks, index };
  marksTakenBy.set(taken, next);
  if (marks !== taken) marksTakenBy.set(marks, next);
  return next;
}

/** How many changes back an index is looked for, when lists were made without one being asked. */
// As far back as a list holds the lists it was made from.
const longestChain = keptBack;

/**
 * The index of a list made from the kept index of a list it was made from
 * by the store's changes, one change or a few in a row (the lists between
 * them never indexed); null when there is none to start from.
 */
function keptThroughChanges(
  sessions: readonly Session[],
  zone: string,
  depth: number,
): Kept | null {
  const known = kept.get(sessions);
  if (known) return known.zone === zone ? known : null;
  const change = changeOf(sessions);
  if (!change || depth >= longestChain) return null;
  const base = keptThroughChanges(change.from as Session[], zone, depth + 1);
  if (!base) return null;
  const few = changedFew(base, change, sessions);
  const next = few === undefined ? changed(base, change, sessions) : few;
  // A list between others is checked against its records when it is asked for itself.
  if (next && depth > 0) kept.set(sessions, next);
  return next;
}

/** The index of a session list, built on first use and kept while the list is unchanged. */
export function workIndexOf(sessions: readonly Session[]): WorkIndex {
  const zone = timeZoneMark();
  const known = kept.get(sessions);
  if (known && known.zone === zone && holds(known, sessions, 0)) {
    latest = known;
    return known.index;
  }
  const next = known ? null : keptThroughChanges(sessions, zone, 0);
  if (next && holds(next, sessions, 0)) {
    latest = next;
    kept.set(sessions, next);
    return next.index;
  }
  const added = latest ? sessions.length - latest.count : 0;
  if (latest && latest.zone === zone && added > 0 && holds(latest, sessions, added)) {
    // Only the new records are read; the others are the last list's, checked just now.
    const front = sessions.slice(0, added).map((session) => sessionTimes(session));
    const size = latest.count * marksPerEntry;
    const marks = latest.marks.length === size ? latest.marks : latest.marks.slice(0, size);
    addMarks(marks, front.slice().reverse());
    latest = { zone, count: sessions.length, marks, index: extend(latest.index, front) };
    passMarksOn(marks, latest);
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
 * How an index was made from another by the change of its list (new
 * sessions in front, sessions edited or deleted), while that other index
 * is still about; null for an index built from the records.
 */
export function indexChangeOf(index: WorkIndex): IndexChange | null {
  return indexChanges.get(index) ?? null;
}
