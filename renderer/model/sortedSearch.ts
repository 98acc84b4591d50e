// Binary search over ascending values, shared by the indexes that keep
// sessions' times and days sorted.

/**
 * The first place in an ascending sequence of `length` values, each read by
 * `valueAt`, whose value is at least `value` (`length` when there is none).
 */
export function firstAtLeast(
  length: number,
  valueAt: (place: number) => number,
  value: number,
): number {
  let low = 0;
  let high = length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (valueAt(middle) < value) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The first place in an ascending array whose value is at least `value`. */
export function lowerBound(values: ArrayLike<number>, value: number): number {
  return firstAtLeast(values.length, (place) => values[place], value);
}
