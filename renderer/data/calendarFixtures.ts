// Small builders for the tests of the calendar, statistics and analytics
// modules. Times are written as local wall-clock texts ("2025-03-07T22:30")
// so the cases read as the user would see them; the stored texts are UTC.
import type { Project, Session } from "./types";

// The cases rely on a zone with daylight-saving changes (30 March and
// 26 October 2025); the npm script sets the same zone, this keeps a direct
// run of vitest right as well.
process.env.TZ = "Europe/Madrid";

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
