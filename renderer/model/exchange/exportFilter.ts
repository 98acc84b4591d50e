// Which sessions an export holds. Days are the user's local calendar days,
// as the calendar and the date fields show them: a session begun at 00:30
// belongs to that day, even where the UTC date is still the day before.
import { toDateKey } from "../calendar/calendarDates";
import { isObject } from "../records";
import type { Session } from "../types";
import type { ExportFilter } from "./exchangeTypes";

function given(text: string | undefined): string | null {
  return typeof text === "string" && text !== "" ? text : null;
}

/** The local day of a session's start as year-month-day. */
export function sessionDateKey(session: Session): string {
  const startedAt: unknown = session.startedAt;
  const text = typeof startedAt === "string" ? startedAt : "";
  const time = Date.parse(text);
  // An unreadable start cannot be placed on a local day; its text is the best guess.
  return Number.isNaN(time) ? text.slice(0, 10) : toDateKey(new Date(time));
}

/** The sessions that pass the filter, in their order; all of them without a filter. */
export function filterSessions(sessions: readonly Session[], filter: ExportFilter = {}): Session[] {
  const startDate = given(filter.startDate);
  const endDate = given(filter.endDate);
  const projectId = given(filter.projectId);
  const byProject = projectId !== null && projectId !== "all";
  return sessions.filter((session) => {
    if (!isObject(session)) return startDate === null && endDate === null && !byProject;
    if (byProject && session.projectId !== projectId) return false;
    if (startDate === null && endDate === null) return true;
    const day = sessionDateKey(session);
    if (startDate !== null && day < startDate) return false;
    if (endDate !== null && day > endDate) return false;
    return true;
  });
}
