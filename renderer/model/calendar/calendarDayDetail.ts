// What one local day holds: its total, each project's share and the
// sessions that touch it, as the day detail lists them.
import { parseDateKey } from "./calendarDates";
import { sessionTimesOf } from "./calendarSessionTimes";
import { matchesProject } from "./calendarSlices";
import { isObject } from "../records";
import { textField } from "../recordFields";
import type { Project, Session } from "../types";

export interface ProjectShare {
  /** As stored in the sessions; absent when they carry none. */
  projectId?: string;
  projectName: string;
  projectColor: string;
  durationSec: number;
  /** Share of the day's total, 0 to 100, not rounded. */
  percentage: number;
}

export interface DaySessionEntry {
  session: Session;
  /** The session's seconds on this day. */
  dayDurationSec: number;
  isSplit: boolean;
}

export interface DaySummary {
  dateKey: string;
  totalDurationSec: number;
  /** Largest first. */
  byProject: ProjectShare[];
  /** Earliest start first. */
  sessions: DaySessionEntry[];
}

export const unknownProjectName = "Sin Proyecto";
export const unknownProjectColor = "#8B5CF6";

/** Projects by identifier; list elements that are not records are passed over. */
export function projectsById(projects: readonly Project[]): Map<string, Project> {
  const byId = new Map<string, Project>();
  for (const project of projects) {
    if (isObject(project) && typeof project.id === "string" && !byId.has(project.id)) {
      byId.set(project.id, project);
    }
  }
  return byId;
}

interface Entry extends DaySessionEntry {
  startMs: number;
}

export function buildDayDetail(
  sessions: readonly Session[],
  projects: readonly Project[],
  dateKey: string,
  projectId?: string | null,
): DaySummary {
  const dayStartMs = parseDateKey(dateKey).getTime();
  const entries: Entry[] = [];
  // Keyed by the stored project id; sessions without one share the undefined key.
  const projectSeconds = new Map<string | undefined, number>();
  let total = 0;
  if (Number.isNaN(dayStartMs))
    return { dateKey, totalDurationSec: 0, byProject: [], sessions: [] };

  for (const times of sessionTimesOf(sessions)) {
    if (!times || times.pieces.length === 0 || !matchesProject(times.session, projectId)) continue;
    const { session, pieces } = times;
    let seconds = 0;
    for (let index = 0; index < pieces.length; index += 2) {
      if (pieces[index] === dayStartMs) seconds = pieces[index + 1];
    }
    if (seconds === 0) continue;
    total += seconds;
    const key = typeof session.projectId === "string" ? session.projectId : undefined;
    projectSeconds.set(key, (projectSeconds.get(key) ?? 0) + seconds);
    entries.push({
      session,
      dayDurationSec: seconds,
      isSplit: times.isSplit,
      startMs: times.startMs,
    });
  }

  entries.sort((a, b) => a.startMs - b.startMs);
  const known = projectsById(projects);
  const byProject: ProjectShare[] = [];
  for (const [id, seconds] of projectSeconds) {
    const project = id === undefined ? undefined : known.get(id);
    const share: ProjectShare = {
      projectName: textField(project, "name", unknownProjectName),
      projectColor: textField(project, "color", unknownProjectColor),
      durationSec: seconds,
      percentage: total > 0 ? (seconds / total) * 100 : 0,
    };
    if (id !== undefined) share.projectId = id;
    byProject.push(share);
  }
  byProject.sort((a, b) => b.durationSec - a.durationSec);

  return {
    dateKey,
    totalDurationSec: total,
    byProject,
    sessions: entries.map(({ session, dayDurationSec, isSplit }) => ({
      session,
      dayDurationSec,
      isSplit,
    })),
  };
}
