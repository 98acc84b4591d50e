// What the recovery dialog shows of a stored timer, and the session that
// keeping it in the history records.
import { findRecord, textField } from "../../model/recordFields";
import type { ActiveTimer, NewSession, Project } from "../../model/types";
import { recoveredState } from "../../model/timer/records";

/** A recovered phase shorter than this is not worth a session. */
export const MIN_KEPT_SEC = 30;

export const NO_PROJECT_NAME = "General";
export const NO_PROJECT_COLOR = "#8B5CF6";

/**
 * The seconds the stored timer had run: its earlier stretches plus, while it
 * was running, the stretch up to its last save. The same count that resuming
 * restores, so what the dialog promises is what the timer continues from.
 */
export function restoredSeconds(timer: ActiveTimer): number {
  return recoveredState(timer).accumulatedElapsedSec;
}

export function accumulatedText(seconds: number): string {
  return `${Math.round(seconds / 60)} minutos (${seconds}s)`;
}

export function offeredProject(
  timer: ActiveTimer,
  projects: readonly Project[],
): { name: string; color: string } {
  const project = findRecord(projects, timer.projectId);
  return project
    ? { name: textField(project, "name"), color: textField(project, "color", NO_PROJECT_COLOR) }
    : { name: NO_PROJECT_NAME, color: NO_PROJECT_COLOR };
}

/** The stored note, or the empty text when it is missing or not text. */
export function offeredNote(timer: ActiveTimer): string {
  return typeof timer.note === "string" ? timer.note : "";
}

/**
 * The session kept by "Guardar en historial y reiniciar", ending now; null
 * when the phase ran less than the threshold. It carries no task,
 * distractions or warnings.
 */
export function keptSession(timer: ActiveTimer, nowMs: number): NewSession | null {
  const restored = recoveredState(timer);
  const seconds = restored.accumulatedElapsedSec;
  if (seconds < MIN_KEPT_SEC) return null;
  const note = offeredNote(timer);
  return {
    projectId: restored.selectedProjectId,
    startedAt: new Date(nowMs - seconds * 1000).toISOString(),
    endedAt: new Date(nowMs).toISOString(),
    durationSec: seconds,
    type: restored.type,
    note: note === "" ? "[Sesión recuperada]" : `[Recuperada] ${note}`,
  };
}
