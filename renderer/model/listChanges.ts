// How the data store made a record list from the one before it. The store
// never changes a list in place: a new session goes in front of a new list,
// an edit maps the list to one with a changed copy, a deletion filters it.
// Readers that keep facts per list (the session time index, the statistics,
// the tasks' totals) read the change instead of comparing every record of
// the new list with the old one, and the saves send the change instead of
// the list. A list made any other way (a load, an import, a list built by
// hand) has no change and is read from scratch.
//
// A list's change holds the lists it was made from as far back as a reader
// looks (`keptBack` changes), and those further back only weakly, so a
// long history does not keep every list it ever was alive (each a pointer
// per session): a reader whose facts are of an older list holds that list
// itself, and one that finds the way back gone reads from scratch.
import type { ListStep } from "./types";

export interface ListChange {
  /** The list this one was made from. */
  from: readonly unknown[];
  /** Positions in `from` of the elements left out, ascending. */
  removed: readonly number[];
  /** Positions in the new list of the elements put in, ascending. */
  added: readonly number[];
}

interface ChangeRecord {
  /** The list this one was made from, while a newer list is at most `keptBack` changes on. */
  from: readonly unknown[] | null;
  weakFrom: WeakRef<readonly unknown[]>;
  removed: readonly number[];
  added: readonly number[];
}

/** How many changes back a list holds the lists it was made from: as far as the readers look. */
export const keptBack = 8;

const changes = new WeakMap<readonly unknown[], ChangeRecord>();

function recordChange(
  next: readonly unknown[],
  from: readonly unknown[],
  removed: readonly number[],
  added: readonly number[],
): void {
  changes.set(next, { from, weakFrom: new WeakRef(from), removed, added });
  // The list `keptBack` changes before `next` lets go of the one it was
  // made from: from now on that one lives only while something uses it.
  let record = changes.get(from);
  for (let back = 1; record !== undefined && record.from !== null; back += 1) {
    if (back >= keptBack) {
      record.from = null;
      break;
    }
    record = changes.get(record.from);
  }
}

/**
 * The change that made `list` from another, when the store made it so and
 * that other list is still alive.
 */
export function changeOf(list: readonly unknown[]): ListChange | null {
  const change = changes.get(list);
  if (change === undefined) return null;
  const from = change.from ?? change.weakFrom.deref();
  if (from === undefined) return null;
  return { from, removed: change.removed, added: change.added };
}

/**
 * The steps that made `list` from the nearest list it was made from (itself
 * included) for which `known` holds, oldest first; null when none is found
 * within `longest` changes. Each step names the records it put in.
 */
export function stepsSince(
  list: readonly unknown[],
  known: (ancestor: readonly unknown[]) => boolean,
  longest = 64,
): { ancestor: readonly unknown[]; steps: ListStep[] } | null {
  const steps: ListStep[] = [];
  let current = list;
  for (let depth = 0; depth <= longest; depth += 1) {
    if (known(current)) return { ancestor: current, steps: steps.reverse() };
    const change = changeOf(current);
    if (change === null) return null;
    if (change.removed.length > 0 || change.added.length > 0) {
      const made = current;
      steps.push({
        removed: [...change.removed],
        added: change.added.map((position): [number, unknown] => [position, made[position]]),
      });
    }
    current = change.from;
  }
  return null;
}

/** `record` in front of the elements of `list`, as a new list. */
export function withFirst<T>(list: readonly T[], record: T): T[] {
  // The engine copies a list it concatenates whole, several times sooner
  // than it walks one spread element by element (100,000 sessions: about
  // 1 ms against 5).
  const next = [record].concat(list);
  recordChange(next, list, [], [0]);
  return next;
}

/**
 * Each element for which `matches` holds replaced by `replace(element)`, as a
 * new list; `list` itself when none matches, so a change that changes
 * nothing (a task deleted that no session names) leaves nothing to save.
 */
export function withReplaced<T>(
  list: readonly T[],
  matches: (element: T) => boolean,
  replace: (element: T) => T,
): T[] {
  const positions: number[] = [];
  const next = list.map((element, position) => {
    if (!matches(element)) return element;
    positions.push(position);
    return replace(element);
  });
  if (positions.length === 0) return list as T[];
  recordChange(next, list, positions, positions);
  return next;
}

/** The elements of `list` for which `matches` does not hold, as a new list; `list` itself when all do. */
export function without<T>(list: readonly T[], matches: (element: T) => boolean): T[] {
  const removed: number[] = [];
  const next = list.filter((element, position) => {
    if (!matches(element)) return true;
    removed.push(position);
    return false;
  });
  if (removed.length === 0) return list as T[];
  recordChange(next, list, removed, []);
  return next;
}

/**
 * For each position of `change.from`, its position in the new list of
 * `length` elements, or -1 for an element left out. The elements kept keep
 * their order, and take the places not given to the added ones.
 */
export function keptPositions(change: ListChange, length: number): Int32Array {
  const { from, removed, added } = change;
  const map = new Int32Array(from.length);
  let nextRemoved = 0;
  let nextAdded = 0;
  let target = 0;
  for (let position = 0; position < from.length; position += 1) {
    if (nextRemoved < removed.length && removed[nextRemoved] === position) {
      map[position] = -1;
      nextRemoved += 1;
      continue;
    }
    while (nextAdded < added.length && added[nextAdded] === target) {
      nextAdded += 1;
      target += 1;
    }
    map[position] = target < length ? target : -1;
    target += 1;
  }
  return map;
}
