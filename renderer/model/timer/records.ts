// What the engine writes into the document: the active timer it stores while
// a phase runs or is paused, the session of a finished phase, and the state
// it restores from a stored timer.
import {
  isDistractionCategory,
  isPhaseType,
  isWorkPhase,
  type ActiveTimer,
  type Distraction,
  type NewSession,
} from "../types";
import { deriveTime, stretchSeconds } from "./clock";
import { initialTimerState, type TimerState } from "./types";

export function buildActiveTimer(state: TimerState, lastHeartbeat: number): ActiveTimer {
  const timer: ActiveTimer = {
    type: state.type,
    status: state.status === "running" ? "running" : "paused",
    startedTimestamp: state.status === "running" ? state.startedTimestamp : null,
    accumulatedElapsedSec: state.accumulatedElapsedSec,
    targetDurationSec: state.targetDurationSec,
    projectId: state.selectedProjectId,
    distractions: state.distractions.map((item) => ({ ...item })),
    blockerWarnings: state.blockerWarnings,
    presetId: state.selectedPresetId,
    currentCycle: state.currentCycle,
    note: state.note,
    lastHeartbeat,
  };
  if (state.selectedTaskId) timer.taskId = state.selectedTaskId;
  if (state.blockerSessionKey !== null) timer.blockerSessionKey = state.blockerSessionKey;
  return timer;
}

export type PhaseEnding = "completed" | "cancelled" | "skipped";

function endingNote(ending: PhaseEnding, note: string): string | undefined {
  // Prefixes are added to the note as typed, without trimming.
  switch (ending) {
    case "completed":
      return note;
    case "cancelled":
      return note ? `[Cancelado] ${note}` : "[Sesión cancelada]";
    case "skipped":
      return note ? `[Salto de fase] ${note}` : undefined;
  }
}

/**
 * Seconds a phase records: its elapsed time, but never more than the target
 * of a timed phase, so a phase whose end was noticed after the machine slept
 * does not count the hours it was suspended.
 */
export function recordedSeconds(
  state: Pick<TimerState, "type" | "targetDurationSec">,
  elapsedSec: number,
): number {
  const elapsed = Math.max(0, elapsedSec);
  if (state.type === "stopwatch" || state.targetDurationSec <= 0) return elapsed;
  return Math.min(elapsed, state.targetDurationSec);
}

/**
 * The session of a finished phase. It ends at `endedAtMs` and starts exactly
 * `durationSec` earlier, whatever pauses the phase had.
 */
export function buildSession(
  state: TimerState,
  ending: PhaseEnding,
  durationSec: number,
  endedAtMs: number,
): NewSession {
  const session: NewSession = {
    projectId: state.selectedProjectId,
    startedAt: new Date(endedAtMs - durationSec * 1000).toISOString(),
    endedAt: new Date(endedAtMs).toISOString(),
    durationSec,
    type: state.type,
    distractions: state.distractions.map((item) => ({ ...item })),
    blockerWarnings: state.blockerWarnings,
  };
  // A completed break still names its task; a cancelled or skipped break does not.
  const keepsTask = ending === "completed" || isWorkPhase(state.type);
  if (state.selectedTaskId && keepsTask) session.taskId = state.selectedTaskId;
  const note = endingNote(ending, state.note);
  if (note !== undefined) session.note = note;
  return session;
}

function wholeSeconds(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0
    ? Math.floor(value)
    : fallback;
}

function text(value: unknown, fallback: string): string {
  return typeof value === "string" && value !== "" ? value : fallback;
}

function distractionList(value: unknown): Distraction[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(
      (item): item is Distraction =>
        typeof item === "object" &&
        item !== null &&
        typeof (item as Distraction).at === "string" &&
        isDistractionCategory((item as Distraction).category),
    )
    .map((item) => ({ ...item }));
}

/** Default length of a restored phase whose stored target is unusable. */
function defaultTarget(type: TimerState["type"]): number {
  switch (type) {
    case "stopwatch":
      return 0;
    case "countdown":
      return 1800;
    case "shortBreak":
      return 300;
    case "longBreak":
      return 900;
    default:
      return 1500;
  }
}

/**
 * The paused phase restored from a stored timer. A running timer counts its
 * stretch up to the last save; fields that are missing or of the wrong kind
 * (a hand-edited file) take the engine's defaults.
 */
export function recoveredState(timer: ActiveTimer): TimerState {
  const type = isPhaseType(timer.type) ? timer.type : initialTimerState.type;
  const storedTarget = timer.targetDurationSec;
  const target =
    type === "stopwatch"
      ? 0
      : wholeSeconds(storedTarget, defaultTarget(type)) || defaultTarget(type);
  let elapsed = wholeSeconds(timer.accumulatedElapsedSec, 0);
  if (timer.status === "running" && typeof timer.startedTimestamp === "number") {
    elapsed += stretchSeconds(wholeSeconds(timer.lastHeartbeat, 0), timer.startedTimestamp);
  }
  const derived = deriveTime(type, target, elapsed);
  const cycle = wholeSeconds(timer.currentCycle, 0);
  const warnings = wholeSeconds(timer.blockerWarnings, 0);
  return {
    type,
    status: "paused",
    startedTimestamp: null,
    accumulatedElapsedSec: elapsed,
    targetDurationSec: target,
    currentCycle: cycle >= 1 ? cycle : 1,
    selectedProjectId: text(timer.projectId, initialTimerState.selectedProjectId),
    selectedTaskId: text(timer.taskId, ""),
    selectedPresetId: text(timer.presetId, initialTimerState.selectedPresetId),
    note: typeof timer.note === "string" ? timer.note : "",
    distractions: distractionList(timer.distractions),
    blockerWarnings: warnings,
    blockerSessionKey: isWorkPhase(type) ? text(timer.blockerSessionKey, "") || null : null,
    ...derived,
  };
}
