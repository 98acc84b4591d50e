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

/** A piece of a list being folded: a run of the base list's positions, or one record put in. */
type Piece = { from: number; to: number } | { record: unknown };

const pieceLength = (piece: Piece): number => ("record" in piece ? 1 : piece.to - piece.from);

/** `pieces` after one step, in one walk over them. */
function piecesAfter(pieces: Piece[], step: ListStep): Piece[] {
  const kept: Piece[] = [];
  let nextRemoved = 0;
  let at = 0;
  for (const piece of pieces) {
    const length = pieceLength(piece);
    if ("record" in piece) {
      if (step.removed[nextRemoved] === at) nextRemoved += 1;
      else kept.push(piece);
    } else {
      let from = piece.from;
      while (nextRemoved < step.removed.length && step.removed[nextRemoved] < at + length) {
        const cut = piece.from + (step.removed[nextRemoved] - at);
        if (cut > from) kept.push({ from, to: cut });
        from = cut + 1;
        nextRemoved += 1;
      }
      if (from < piece.to) kept.push({ from, to: piece.to });
    }
    at += length;
  }
  const next: Piece[] = [];
  let nextAdded = 0;
  let position = 0;
  const putIn = () => {
    while (nextAdded < step.added.length && step.added[nextAdded][0] === position) {
      next.push({ record: step.added[nextAdded][1] });
      nextAdded += 1;
      position += 1;
    }
  };
  for (const piece of kept) {
    putIn();
    if ("record" in piece) {
      next.push(piece);
      position += 1;
      continue;
    }
    let from = piece.from;
    while (
      nextAdded < step.added.length &&
      step.added[nextAdded][0] < position + (piece.to - from)
    ) {
      const cut = from + (step.added[nextAdded][0] - position);
      next.push({ from, to: cut });
      position += cut - from;
      from = cut;
      putIn();
    }
    next.push({ from, to: piece.to });
    position += piece.to - from;
  }
  putIn();
  return next;
}

/**
 * The steps as one step with the same effect on any list they fit, or none
 * when together they change nothing: a record put in and taken out again
 * leaves no trace. The cost is one walk over the pieces the steps leave per
 * step, never the list's length, so many changes owed since the host last
 * stored the list go as one step that the host applies in one pass.
 */
export function foldSteps(steps: readonly ListStep[]): ListStep[] {
  if (steps.length <= 1)
    return steps.filter((step) => step.removed.length > 0 || step.added.length > 0);
  // The base list's length is not known, and need not be: its end is a run
  // that never ends, cut only where a step touches it.
  let pieces: Piece[] = [{ from: 0, to: Infinity }];
  for (const step of steps) pieces = piecesAfter(pieces, step);
  const removed: number[] = [];
  const added: [number, unknown][] = [];
  let covered = 0;
  let position = 0;
  for (const piece of pieces) {
    if ("record" in piece) {
      added.push([position, piece.record]);
      position += 1;
      continue;
    }
    for (let gap = covered; gap < piece.from; gap += 1) removed.push(gap);
    covered = piece.to;
    position += piece.to - piece.from;
  }
  return removed.length === 0 && added.length === 0 ? [] : [{ removed, added }];
}
