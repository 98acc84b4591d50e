// State and actions of the timer engine.
import type { Distraction, DistractionCategory, PhaseType, TimerStatus } from "../types";
import type { ActiveTimer } from "../types";

export interface TimerState {
  type: PhaseType;
  status: TimerStatus;
  /** Wall-clock time of the last start or resume; null whenever not running. */
  startedTimestamp: number | null;
  /** Whole seconds of the earlier running stretches (those ended by a pause). */
  accumulatedElapsedSec: number;
  /** Length of the phase; 0 for the stopwatch. */
  targetDurationSec: number;
  currentCycle: number;
  selectedProjectId: string;
  /** Empty for none. */
  selectedTaskId: string;
  selectedPresetId: string;
  note: string;
  distractions: Distraction[];
  blockerWarnings: number;
  /** Random key of the current work phase, for the blocker monitor. */
  blockerSessionKey: string | null;
  /** Refreshed by `tick`, the transitions and `recoverTimer`. */
  elapsedSec: number;
  remainingSec: number;
  progress: number;
}

export interface TimerActions {
  start(): void;
  resume(): void;
  pause(): void;
  /** Cancels the phase, recording it from 60 s on unless `skipRecord` is true. */
  reset(skipRecord?: boolean): void;
  /** Moves to the next phase, recording the skipped one from 60 s on. */
  skipPhase(fromCompletion?: boolean): void;
  tick(): void;
  setTimerType(type: PhaseType): void;
  setPreset(presetId: string): void;
  setProject(projectId: string): void;
  /** The empty text selects no task. */
  setTask(taskId: string): void;
  setNote(note: string): void;
  recordDistraction(category?: DistractionCategory | string): void;
  recordBlockerWarning(): void;
  setCustomCountdownDuration(minutes: number): void;
  /**
   * Restores a stored timer as a paused phase and stores it; refused (false)
   * unless the engine is idle.
   */
  recoverTimer(timer: ActiveTimer): boolean;
  syncTitle(): void;
}

export type TimerStore = TimerState & TimerActions;

export const initialTimerState: Readonly<TimerState> = {
  type: "pomodoro",
  status: "idle",
  startedTimestamp: null,
  accumulatedElapsedSec: 0,
  targetDurationSec: 1500,
  currentCycle: 1,
  selectedProjectId: "proj-deepwork",
  selectedTaskId: "",
  selectedPresetId: "preset-classic",
  note: "",
  distractions: [],
  blockerWarnings: 0,
  blockerSessionKey: null,
  elapsedSec: 0,
  remainingSec: 1500,
  progress: 0,
};
