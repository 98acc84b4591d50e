// Where in time the sessions of a list lie, so that a view showing a day or
// a week reads the sessions of that day or week instead of every recorded
// one: the start and end instant of each element by position, and the
// positions sorted by start and by end. Kept per list; a list the store made
// from another (a session added, edited or deleted, see listChanges) gets the
// other's index with the change applied. Each look checks the times of every
// element against the texts they were read from, so a record whose times
// were changed in place is read again; elements that are not records, and
// times that are not times, are in no range.
import { changeOf, keptBack, keptPositions, type ListChange } from "../listChanges";
import { isObject } from "../records";
import { endInstantOf, startInstantOf } from "./calendarSessionTimes";
import { firstAtLeast, lowerBound } from "../sortedSearch";

export interface SessionTimeIndex {
  /** Start instant (epoch ms) of each element by position; NaN when unreadable. */
  starts: Float64Array;
  /** End instant of each element by position; NaN when unreadable. */
  ends: Float64Array;
  /** The positions with a readable start, earliest start first, equal starts by position. */
  byStart: Int32Array;
  /** The positions with a readable end, earliest end first, equal ends by position. */
  byEnd: Int32Array;
}

interface Kept {
  index: SessionTimeIndex;
  /** The time texts each instant was read from, by position. */
  startTexts: unknown[];
  endTexts: unknown[];
}

/** Stands for the texts of an element that is not a record. */
const notARecord = Symbol("not a record");

const kept = new WeakMap<readonly unknown[], Kept>();

function startTextOf(element: unknown): unknown {
  return isObject(element) ? element.startedAt : notARecord;
}

function endTextOf(element: unknown): unknown {
  return isObject(element) ? element.endedAt : notARecord;
}

/** Whether position `a` comes before `b` in an order by `values`, ties by position. */
function before(values: Float64Array, a: number, b: number): boolean {
  return values[a] < values[b] || (values[a] === values[b] && a < b);
}

/**
 * The positions with a readable value, by value, equal values by position.
 * Sorting the values alone is done by the engine without a comparison
 * callback; each position then goes to the place of its value's first
 * copy, walked in list order so that equal values stay in it. A history of
 * 100,000 sessions sorts this way several times faster than with a callback.
 */
function sortedBy(values: Float64Array): Int32Array {
  const sorted = values.filter((value) => !Number.isNaN(value)).sort();
  const order = new Int32Array(sorted.length);
  const taken = new Int32Array(sorted.length);
  for (let position = 0; position < values.length; position += 1) {
    const value = values[position];
    if (Number.isNaN(value)) continue;
    const first = lowerBound(sorted, value);
    order[first + taken[first]] = position;
    taken[first] += 1;
  }
  return order;
}

function build(list: readonly unknown[]): Kept {
  const starts = new Float64Array(list.length);
  const ends = new Float64Array(list.length);
  const startTexts: unknown[] = [];
  const endTexts: unknown[] = [];
  for (let position = 0; position < list.length; position += 1) {
    const element = list[position];
    starts[position] = startInstantOf(element);
    ends[position] = endInstantOf(element);
    startTexts.push(startTextOf(element));
    endTexts.push(endTextOf(element));
  }
  return {
    index: { starts, ends, byStart: sortedBy(starts), byEnd: sortedBy(ends) },
    startTexts,
    endTexts,
  };
}

/**
 * An order of the base list moved to the new positions, with the added
 * positions that have a readable value merged in where they belong.
 */
function movedOrder(
  order: Int32Array,
  moved: Int32Array,
  added: readonly number[],
  values: Float64Array,
): Int32Array {
  const fresh = added
    .filter((position) => !Number.isNaN(values[position]))
    .sort((a, b) => values[a] - values[b] || a - b);
  const next = new Int32Array(order.length + fresh.length);
  let length = 0;
  let nextFresh = 0;
  for (const old of order) {
    const position = moved[old];
    if (position < 0) continue;
    while (nextFresh < fresh.length && before(values, fresh[nextFresh], position)) {
      next[length++] = fresh[nextFresh++];
    }
    next[length++] = position;
  }
  while (nextFresh < fresh.length) next[length++] = fresh[nextFresh++];
  return next.subarray(0, length);
}

/** The index of `list`, made from `base` (the index of `change.from`) and the change. */
function changed(base: Kept, change: ListChange, list: readonly unknown[]): Kept {
  const moved = keptPositions(change, list.length);
  const starts = new Float64Array(list.length);
  const ends = new Float64Array(list.length);
  const startTexts: unknown[] = [];
  const endTexts: unknown[] = [];
  // Walked along the new list, so that the text arrays are filled in order.
  let old = 0;
  let nextAdded = 0;
  for (let position = 0; position < list.length; position += 1) {
    if (nextAdded < change.added.length && change.added[nextAdded] === position) {
      nextAdded += 1;
      const element = list[position];
      starts[position] = startInstantOf(element);
      ends[position] = endInstantOf(element);
      startTexts.push(startTextOf(element));
      endTexts.push(endTextOf(element));
      continue;
    }
    while (old < moved.length && moved[old] !== position) old += 1;
    starts[position] = base.index.starts[old];
    ends[position] = base.index.ends[old];
    startTexts.push(base.startTexts[old]);
    endTexts.push(base.endTexts[old]);
    old += 1;
  }
  return {
    index: {
      starts,
      ends,
      byStart: movedOrder(base.index.byStart, moved, change.added, starts),
      byEnd: movedOrder(base.index.byEnd, moved, change.added, ends),
    },
    startTexts,
    endTexts,
  };
}

/** The positions whose times no longer match the texts they were read from. */
function stalePositions(known: Kept, list: readonly unknown[]): number[] {
  const stale: number[] = [];
  const { startTexts, endTexts } = known;
  for (let position = 0; position < list.length; position += 1) {
    const element = list[position];
    if (startTextOf(element) !== startTexts[position] || endTextOf(element) !== endTexts[position])
      stale.push(position);
  }
  return stale;
}

/** How many changes back an index is looked for, when lists were made without one being asked. */
// As far back as a list holds the lists it was made from.
const longestChain = keptBack;

/** The index made through the store's changes from a kept one, or null when there is none. */
function keptThroughChanges(list: readonly unknown[], depth: number): Kept | null {
  const known = kept.get(list);
  if (known) return known.startTexts.length === list.length ? known : null;
  const change = changeOf(list);
  if (!change || depth >= longestChain) return null;
  const base = keptThroughChanges(change.from, depth + 1);
  return base && changed(base, change, list);
}

/** The time index of a session list, made on first use and kept with the list. */
export function sessionTimeIndexOf(list: readonly unknown[]): SessionTimeIndex {
  let known = keptThroughChanges(list, 0) ?? build(list);
  const stale = stalePositions(known, list);
  if (stale.length > 0) {
    // Read again in place: the same positions removed and put back.
    known = changed(known, { from: list, removed: stale, added: stale }, list);
  }
  kept.set(list, known);
  return known.index;
}

function within(order: Int32Array, values: Float64Array, fromMs: number, toMs: number): number[] {
  const positions: number[] = [];
  for (
    let at = firstAtLeast(order.length, (place) => values[order[place]], fromMs);
    at < order.length;
    at += 1
  ) {
    const position = order[at];
    if (!(values[position] < toMs)) break;
    positions.push(position);
  }
  return positions;
}

/** The positions whose start or end lies in [fromMs, toMs), in list order. */
export function positionsStartingOrEndingWithin(
  index: SessionTimeIndex,
  fromMs: number,
  toMs: number,
): number[] {
  const found = new Set([
    ...within(index.byStart, index.starts, fromMs, toMs),
    ...within(index.byEnd, index.ends, fromMs, toMs),
  ]);
  return [...found].sort((a, b) => a - b);
}
