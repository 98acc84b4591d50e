// Rounding of the figures the user reads: hours to two decimals, shares and
// percentages. `Math.round(x * 100) / 100` rounds the binary product, and
// many decimal halves are stored just below their value (2070 / 3600 is
// 0.575, and 0.575 * 100 is 57.49999999999999), so they would round down.
// Here the decimal point is moved in the number's shortest decimal text
// instead, which is exact: 0.575 becomes 57.5 and rounds to 58.

/** The value with its decimal point moved by a number of places, read from its decimal text. */
function shiftDecimal(value: number, places: number): number {
  const [digits, exponent = "0"] = String(value).split("e");
  return Number(`${digits}e${Number(exponent) + places}`);
}

/** Rounds `value` × 10^up to a whole number, halves away from zero, and divides by 10^down. */
function roundShifted(value: number, up: number, down: number): number {
  if (!Number.isFinite(value)) return value;
  const whole = Math.round(shiftDecimal(Math.abs(value), up));
  const magnitude = shiftDecimal(whole, -down);
  return value < 0 && magnitude !== 0 ? -magnitude : magnitude;
}

/** Rounded to a number of decimals on its decimal value, staying a number (1.50 hours is 1.5). */
export function roundTo(value: number, decimals = 0): number {
  return roundShifted(value, decimals, decimals);
}

/**
 * A ratio as a percentage rounded to a number of decimals: 23 of 40 is 58,
 * 230 of 800 to one decimal is 28.8. The ratio is shifted, not multiplied,
 * so the product's binary error cannot move a half.
 */
export function roundPercent(ratio: number, decimals = 0): number {
  return roundShifted(ratio, decimals + 2, decimals);
}

/** The text of a value rounded to a fixed number of decimals, with a point: 4.35 → "4.4". */
export function formatDecimal(value: number, decimals: number): string {
  return roundTo(value, decimals).toFixed(decimals);
}
