// The boundaries of the period the statistics show and of the period it is
// compared with. Every period is a whole calendar period in local time,
// the days still to come included.
import {
  dayEndBefore,
  endOfDay,
  localDate,
  monthNames,
  parseDateKey,
  startOfDay,
  startOfWeek,
} from "../calendar/calendarDates";

export type PeriodKind = "today" | "week" | "month" | "year" | "custom";

export interface PeriodRange {
  /** Both bounds included. */
  start: Date;
  end: Date;
  /** The previous period, both bounds included. */
  prevStart: Date;
  prevEnd: Date;
  /** Shown with the daily chart. */
  label: string;
}

/** A custom bound: a date-time, or a date key (YYYY-MM-DD, a local date) as a date field holds it. */
export type CustomBound = Date | string | null | undefined;

const dateKeyPattern = /^\d{4}-\d{2}-\d{2}$/;

// A date key read by the platform's parser would name midnight UTC, which is
// the previous local day west of Greenwich; read it as a local date instead.
function boundDate(bound: Date | string): Date {
  if (bound instanceof Date) return bound;
  return dateKeyPattern.test(bound) ? parseDateKey(bound) : new Date(bound);
}

function invalidRange(label: string): PeriodRange {
  const invalid = () => new Date(Number.NaN);
  return { start: invalid(), end: invalid(), prevStart: invalid(), prevEnd: invalid(), label };
}

export function periodRange(
  kind: PeriodKind,
  customStart?: CustomBound,
  customEnd?: CustomBound,
  now: Date = new Date(),
): PeriodRange {
  const year = now.getFullYear();
  const monthIndex = now.getMonth();
  const day = now.getDate();
  switch (kind) {
    case "today":
      return {
        start: localDate(year, monthIndex, day),
        end: dayEndBefore(year, monthIndex, day + 1),
        prevStart: localDate(year, monthIndex, day - 1),
        prevEnd: dayEndBefore(year, monthIndex, day),
        label: "Hoy",
      };
    case "week": {
      const monday = startOfWeek(now);
      const [y, m, d] = [monday.getFullYear(), monday.getMonth(), monday.getDate()];
      return {
        start: monday,
        end: dayEndBefore(y, m, d + 7),
        prevStart: localDate(y, m, d - 7),
        prevEnd: dayEndBefore(y, m, d),
        label: "Esta Semana",
      };
    }
    case "month":
      return {
        start: localDate(year, monthIndex, 1),
        end: dayEndBefore(year, monthIndex + 1, 1),
        prevStart: localDate(year, monthIndex - 1, 1),
        prevEnd: dayEndBefore(year, monthIndex, 1),
        label: `Mes de ${monthNames[monthIndex]}`,
      };
    case "year":
      return {
        start: localDate(year, 0, 1),
        end: dayEndBefore(year + 1, 0, 1),
        prevStart: localDate(year - 1, 0, 1),
        prevEnd: dayEndBefore(year, 0, 1),
        label: `Año ${String(year).padStart(4, "0")}`,
      };
    default:
      return customRange(customStart, customEnd, now);
  }
}

function customRange(customStart: CustomBound, customEnd: CustomBound, now: Date): PeriodRange {
  const label = "Rango personalizado";
  const startBound =
    customStart == null ? new Date(now.getTime() - 7 * 86_400_000) : boundDate(customStart);
  const endBound = customEnd == null ? now : boundDate(customEnd);
  if (Number.isNaN(startBound.getTime()) || Number.isNaN(endBound.getTime()))
    return invalidRange(label);
  const start = startOfDay(startBound);
  const end = endOfDay(endBound);
  // The previous period has the same length in milliseconds and ends just before this one.
  const length = end.getTime() - start.getTime();
  const prevEnd = new Date(start.getTime() - 1);
  return { start, end, prevStart: new Date(prevEnd.getTime() - length), prevEnd, label };
}
