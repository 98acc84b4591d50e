// Comparing stored times as texts, without parsing them. The page records
// its times in one shape, the UTC text toISOString writes for the years 0 to
// 9999 ("2026-12-15T08:25:00.000Z"). The language reads such a text, when
// every field is in range, as exactly the instant it names, and two of them
// compare as texts the way their instants compare: the fields have fixed
// widths and run from the year down to the millisecond. Any other text (an
// offset, a missing part, the 31st of February, 24:00 or a 60th second,
// which engines may read in ways of their own) is left undecided here, and
// the caller parses it.

// The shape with every field in range: a month and a day that the month
// has (01 to 28 in any, 29 and 30 in all but February, 31 in the long
// ones, and the 29th of February, whose year the code checks), hours 00 to
// 23, minutes and seconds 00 to 59, three digits of milliseconds.
const utcTextShape =
  /^\d{4}-(?:(?:0[1-9]|1[0-2])-(?:0[1-9]|1\d|2[0-8])|(?:0[13-9]|1[0-2])-(?:29|30)|(?:0[13578]|1[02])-31|02-29)T(?:[01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3}Z$/;

function isLeapYear(year: number): boolean {
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
}

function isUtcText(text: string): boolean {
  return (
    utcTextShape.test(text) &&
    (!text.startsWith("02-29", 5) || isLeapYear(Number(text.slice(0, 4))))
  );
}

/** The instant's UTC text, or null for an instant outside the years 0 to 9999 (or not one). */
export function utcTextOf(ms: number): string | null {
  const date = new Date(ms);
  if (Number.isNaN(date.getTime())) return null;
  const text = date.toISOString();
  return isUtcText(text) ? text : null;
}

/**
 * True only when `value` is a UTC text, every field in range, that names an
 * instant at or before the one `bound` names (a text from `utcTextOf`). False
 * says nothing: the value may be later, or a time of another shape.
 */
export function isUtcTextAtOrBefore(value: unknown, bound: string): boolean {
  return typeof value === "string" && value <= bound && isUtcText(value);
}
