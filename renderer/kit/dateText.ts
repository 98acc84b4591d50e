// How the page's date and time fields write and read their values: a date
// as dd/mm/aaaa, a time as hh:mm, 24-hour, as Spanish readers write them.
// The values themselves stay in the forms' formats: "YYYY-MM-DD" and
// "HH:MM", or "" for a field left empty or not readable.
import { dateKeyOf, localDate, parseDateKey } from "../model/calendar/calendar";

/** What a field's text says: nothing, a value, or something that is not one. */
export type FieldReading =
  { kind: "empty" } | { kind: "value"; value: string } | { kind: "invalid" };

const pad2 = (value: number) => String(value).padStart(2, "0");

/** "2026-12-08" → "08/12/2026"; a key that names no day gives "". */
export function dateTextOf(key: string): string {
  const date = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(key);
  if (!date) return "";
  return `${date[3]}/${date[2]}/${date[1]}`;
}

/**
 * Reads "8/12/2026", "08-12-2026" or "08.12.2026" as that day. A day the
 * month does not have (31/04) and a year of other than four digits are not
 * dates: a two-digit year would have to be guessed at.
 */
export function readDateText(text: string): FieldReading {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "empty" };
  const parts = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/.exec(trimmed);
  if (!parts) return { kind: "invalid" };
  const [day, month, year] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const date = localDate(year, month - 1, day);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) {
    return { kind: "invalid" };
  }
  return { kind: "value", value: dateKeyOf(year, month - 1, day) };
}

/** "09:30" as it is; a value that is not hh:mm (seconds allowed) gives "". */
export function timeTextOf(value: string): string {
  const time = /^(\d{2}):(\d{2})(?::\d{2}(?:\.\d+)?)?$/.exec(value);
  return time ? `${time[1]}:${time[2]}` : "";
}

/** Reads "9:30", "09.30", "9h30" or "0930" as 09:30; 24:00 and 9:60 are not times. */
export function readTimeText(text: string): FieldReading {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "empty" };
  const parts = /^(\d{1,2})[:.h]?(\d{2})$/.exec(trimmed);
  if (!parts) return { kind: "invalid" };
  const [hours, minutes] = [Number(parts[1]), Number(parts[2])];
  if (hours > 23 || minutes > 59) return { kind: "invalid" };
  return { kind: "value", value: `${pad2(hours)}:${pad2(minutes)}` };
}

/** A time moved by some minutes, round the clock: 23:59 and one more is 00:00. */
export function shiftedTime(value: string, minutes: number): string {
  const reading = readTimeText(value);
  const start =
    reading.kind === "value"
      ? Number(reading.value.slice(0, 2)) * 60 + Number(reading.value.slice(3))
      : 0;
  const total = (((start + minutes) % 1440) + 1440) % 1440;
  return `${pad2(Math.floor(total / 60))}:${pad2(total % 60)}`;
}

const spokenFormat = new Intl.DateTimeFormat("es", {
  weekday: "long",
  day: "numeric",
  month: "long",
  year: "numeric",
});

/** "viernes, 18 de diciembre de 2026": the day as a screen reader says it. */
export function spokenDate(key: string): string {
  const date = parseDateKey(key);
  return Number.isNaN(date.getTime()) ? "" : spokenFormat.format(date);
}
