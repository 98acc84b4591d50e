// Small builders for the tests of the calendar, statistics and analytics
// modules. Times are written as local wall-clock texts ("2025-03-07T22:30")
// so the cases read as the user would see them; the stored texts are UTC.
import { localDate } from "./calendarDates";
import type { Project, Session, Task } from "../types";

// The npm script runs the cases in Madrid and again in Santiago de Chile,
// whose clock changes at midnight; this keeps a direct run of vitest in a
// zone with daylight-saving changes as well. Cases written for one zone's
// clock changes say so with `inZone`.
process.env.TZ ??= "Europe/Madrid";

export { inZone } from "../../test/zone";

/** The stored ISO text of a local wall-clock time. */
export function localIso(local: string): string {
  return new Date(local).toISOString();
}

let nextId = 0;

/** A work session from one local time to another; `durationSec` follows the span unless given. */
export function sessionAt(
  startLocal: string,
  endLocal: string,
  fields: Partial<Session> = {},
): Session {
  nextId += 1;
  const startedAt = localIso(startLocal);
  const endedAt = localIso(endLocal);
  return {
    id: `sess_${nextId}`,
    projectId: "proj-a",
    startedAt,
    endedAt,
    durationSec: Math.round((Date.parse(endedAt) - Date.parse(startedAt)) / 1000),
    type: "pomodoro",
    ...fields,
  };
}

/** A work session of a number of seconds starting at a local time. */
export function sessionFor(
  startLocal: string,
  seconds: number,
  fields: Partial<Session> = {},
): Session {
  const start = new Date(startLocal);
  const end = new Date(start.getTime() + seconds * 1000);
  nextId += 1;
  return {
    id: `sess_${nextId}`,
    projectId: "proj-a",
    startedAt: start.toISOString(),
    endedAt: end.toISOString(),
    durationSec: seconds,
    type: "pomodoro",
    ...fields,
  };
}

export function project(id: string, name: string, color = "#10B981"): Project {
  return { id, name, color, createdAt: "2024-01-01T00:00:00.000Z" };
}

export const projectA = project("proj-a", "Alfa", "#6366F1");
export const projectB = project("proj-b", "Beta", "#F59E0B");

/** A pending task, unless `fields` say otherwise. */
export function task(id: string, title: string, fields: Partial<Task> = {}): Task {
  return {
    id,
    title,
    status: "pendiente",
    createdAt: "2025-01-01T00:00:00.000Z",
    completedAt: null,
    order: 0,
    ...fields,
  };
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
 * The plain way to cut a span, building each local midnight, that the
 * tests hold the calendar's kept day pieces against. It walks a span day by day, cutting at local midnights as the local clock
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
