// Local calendar arithmetic: days cut at local midnights, weeks from Monday
// to Sunday, and the Spanish names the calendar and statistics print.

export const monthNames: readonly string[] = [
  "Enero",
  "Febrero",
  "Marzo",
  "Abril",
  "Mayo",
  "Junio",
  "Julio",
  "Agosto",
  "Septiembre",
  "Octubre",
  "Noviembre",
  "Diciembre",
];

/** Monday first, as the calendar's columns run. */
export const weekdayShortNames: readonly string[] = [
  "Lun",
  "Mar",
  "Mié",
  "Jue",
  "Vie",
  "Sáb",
  "Dom",
];

/**
 * A local date-time built from its parts. The month and day may run over
 * their ranges (day 0 is the last day of the previous month, day 32 is in the
 * next one). Years 0 to 99 are taken literally instead of as 1900 to 1999,
 * which the plain constructor would do.
 */
export function localDate(
  year: number,
  monthIndex: number,
  day: number,
  hours = 0,
  minutes = 0,
  seconds = 0,
  ms = 0,
): Date {
  const date = new Date(year, monthIndex, day, hours, minutes, seconds, ms);
  if (year >= 0 && year < 100) date.setFullYear(year, monthIndex, day);
  return date;
}

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

/** The date key of a local date given by its parts (month index 0 is January). */
export function dateKeyOf(year: number, monthIndex: number, day: number): string {
  return `${String(year).padStart(4, "0")}-${pad2(monthIndex + 1)}-${pad2(day)}`;
}

/** The local date as YYYY-MM-DD; such keys sort in date order as texts. */
export function toDateKey(date: Date): string {
  return dateKeyOf(date.getFullYear(), date.getMonth(), date.getDate());
}

/** 00:00 local time of the day a date key names; an unreadable key gives an invalid date. */
export function parseDateKey(key: string): Date {
  const [year, month, day] = String(key).split("-").map(Number);
  return localDate(year, month - 1, day);
}

/** 00:00 local time of the date's own day. */
export function startOfDay(date: Date): Date {
  return localDate(date.getFullYear(), date.getMonth(), date.getDate());
}

/**
 * The last instant of the date's own day: one millisecond before the next
 * day's start. Building 23:59:59.999 from its parts would be wrong where the
 * clock goes back at midnight: that reading then occurs twice, the parts
 * name the first, and the repeated hour would belong to no day.
 */
export function endOfDay(date: Date): Date {
  return dayEndBefore(date.getFullYear(), date.getMonth(), date.getDate() + 1);
}

/** One millisecond before 00:00 local time of the date given by its parts (which may run over). */
export function dayEndBefore(year: number, monthIndex: number, day: number): Date {
  return new Date(localDate(year, monthIndex, day).getTime() - 1);
}

/** The same time of day a number of calendar days later (or earlier when negative). */
export function addDays(date: Date, days: number): Date {
  return localDate(
    date.getFullYear(),
    date.getMonth(),
    date.getDate() + days,
    date.getHours(),
    date.getMinutes(),
    date.getSeconds(),
    date.getMilliseconds(),
  );
}

export function isSameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

export function isToday(date: Date): boolean {
  return isSameDay(date, new Date());
}

/** 00:00 local time of the Monday of the date's week; a Sunday belongs to the week begun six days earlier. */
export function startOfWeek(date: Date): Date {
  const weekday = date.getDay();
  const back = weekday === 0 ? 6 : weekday - 1;
  return localDate(date.getFullYear(), date.getMonth(), date.getDate() - back);
}

/** The given date-time and the six calendar days after it, at the same time of day. */
export function weekDays(date: Date): Date[] {
  return Array.from({ length: 7 }, (_, offset) => addDays(date, offset));
}

const maxGridDays = 42;

/**
 * The days a month page shows, each at 00:00: whole weeks from the Monday
 * of the week holding the 1st to the Sunday of the week holding the last
 * day, so 28, 35 or 42 dates.
 */
export function monthGrid(year: number, monthIndex: number): Date[] {
  const first = startOfWeek(localDate(year, monthIndex, 1));
  const lastSunday = addDays(startOfWeek(localDate(year, monthIndex + 1, 0)), 6);
  const days: Date[] = [];
  if (Number.isNaN(first.getTime())) return days;
  const endKey = toDateKey(lastSunday);
  for (let offset = 0; offset < maxGridDays; offset += 1) {
    const day = addDays(first, offset);
    days.push(day);
    if (toDateKey(day) === endKey) break;
  }
  return days;
}
