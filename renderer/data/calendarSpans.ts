// Reading a session's span and cutting a span at local midnights.
import { localDate } from "./calendarDates";

/**
 * Longest span that is cut into days. No phase lasts anywhere near this; a
 * longer span comes from a damaged or hand-edited file and would otherwise
 * be cut into a slice per day on every render.
 */
export const maxSessionSpanDays = 400;
export const maxSessionSpanMs = maxSessionSpanDays * 86_400_000;

/** Epoch milliseconds of a stored time text, NaN when it is not one. */
export function instantOf(value: unknown): number {
  return typeof value === "string" ? Date.parse(value) : Number.NaN;
}

/** One day's piece of a span: the day's local midnight and date parts, and its rounded seconds. */
export type DayPieceVisitor = (
  dayStartMs: number,
  year: number,
  monthIndex: number,
  day: number,
  seconds: number,
) => void;

/**
 * Walks a span day by day, cutting at local midnights as the local clock
 * shows them (a day on which the clock changes holds 23 or 25 hours). Each
 * piece is rounded to whole seconds by itself, halves up; pieces that round
 * to nothing are not visited.
 */
export function forEachDayPiece(startMs: number, endMs: number, visit: DayPieceVisitor): void {
  const first = new Date(startMs);
  let year = first.getFullYear();
  let monthIndex = first.getMonth();
  let day = first.getDate();
  let dayStartMs = localDate(year, monthIndex, day).getTime();
  let cursor = startMs;
  while (cursor < endMs) {
    const next = localDate(year, monthIndex, day + 1);
    const boundary = next.getTime();
    const pieceEnd = Math.min(endMs, boundary);
    const seconds = Math.round((pieceEnd - cursor) / 1000);
    if (seconds > 0) visit(dayStartMs, year, monthIndex, day, seconds);
    cursor = pieceEnd;
    year = next.getFullYear();
    monthIndex = next.getMonth();
    day = next.getDate();
    dayStartMs = boundary;
  }
}
