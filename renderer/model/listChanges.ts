// How the data store made a record list from the one before it. The store
// never changes a list in place: a new session goes in front of a new list,
// an edit maps the list to one with a changed copy, a deletion filters it.
// Readers that keep facts per list (the session time index, the statistics,
// the tasks' totals) read the change instead of comparing every record of
// the new list with the old one. A list made any other way (a load, an
// import, a list built by hand) has no change and is read from scratch.

export interface ListChange {
  /** The list this one was made from. */
  from: readonly unknown[];
  /** Positions in `from` of the elements left out, ascending. */
  removed: readonly number[];
  /** Positions in the new list of the elements put in, ascending. */
  added: readonly number[];
}

const changes = new WeakMap<readonly unknown[], ListChange>();

/** The change that made `list` from another, when the store made it so. */
export function changeOf(list: readonly unknown[]): ListChange | null {
  return changes.get(list) ?? null;
}

/** `record` in front of the elements of `list`, as a new list. */
export function withFirst<T>(list: readonly T[], record: T): T[] {
  const next = [record, ...list];
  changes.set(next, { from: list, removed: [], added: [0] });
  return next;
}

/** Each element for which `matches` holds replaced by `replace(element)`, as a new list. */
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
  changes.set(next, { from: list, removed: positions, added: positions });
  return next;
}

/** The elements of `list` for which `matches` does not hold, as a new list. */
export function without<T>(list: readonly T[], matches: (element: T) => boolean): T[] {
  const removed: number[] = [];
  const next = list.filter((element, position) => {
    if (!matches(element)) return true;
    removed.push(position);
    return false;
  });
  changes.set(next, { from: list, removed, added: [] });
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
