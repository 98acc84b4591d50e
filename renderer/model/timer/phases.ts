// The pomodoro cycle and the length of each phase, from the selected preset.
import type { PhaseType, Preset } from "../types";

export interface PresetValues {
  cycles: number;
  workMin: number;
  shortBreakMin: number;
  longBreakMin: number;
}

export const fallbackPresetValues: Readonly<PresetValues> = {
  cycles: 4,
  workMin: 25,
  shortBreakMin: 5,
  longBreakMin: 15,
};

/** A free countdown starts at 30 minutes whenever its type is chosen. */
export const DEFAULT_COUNTDOWN_SEC = 30 * 60;
export const MIN_COUNTDOWN_MIN = 1;
export const MAX_COUNTDOWN_MIN = 720;

function usable(value: unknown, fallback: number): number {
  // Zero, negative or non-numeric values (a hand-edited or imported file)
  // would give a pomodoro that never ends or a break that ends at once.
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

/** The preset's values, each replaced by the standard one when it is unusable. */
export function presetValues(preset: Preset | undefined): PresetValues {
  return {
    cycles: usable(preset?.cycles, fallbackPresetValues.cycles),
    workMin: usable(preset?.workMin, fallbackPresetValues.workMin),
    shortBreakMin: usable(preset?.shortBreakMin, fallbackPresetValues.shortBreakMin),
    longBreakMin: usable(preset?.longBreakMin, fallbackPresetValues.longBreakMin),
  };
}

/** Whole seconds of a length in minutes; never 0, so a timed phase always ends. */
export function minutesToSeconds(minutes: number): number {
  return Math.max(1, Math.round(minutes * 60));
}

/** Target of a pomodoro or break phase; undefined for the free types. */
export function cycleTarget(type: PhaseType, values: PresetValues): number | undefined {
  switch (type) {
    case "pomodoro":
      return minutesToSeconds(values.workMin);
    case "shortBreak":
      return minutesToSeconds(values.shortBreakMin);
    case "longBreak":
      return minutesToSeconds(values.longBreakMin);
    default:
      return undefined;
  }
}

/** Target of a phase whose type has just been chosen. */
export function targetForChosenType(type: PhaseType, values: PresetValues): number {
  if (type === "stopwatch") return 0;
  if (type === "countdown") return DEFAULT_COUNTDOWN_SEC;
  return cycleTarget(type, values) ?? 0;
}

export interface NextPhase {
  type: PhaseType;
  currentCycle: number;
  targetDurationSec: number;
}

/** The phase that follows one that ended or was skipped. */
export function nextPhase(
  type: PhaseType,
  currentCycle: number,
  currentTarget: number,
  values: PresetValues,
): NextPhase {
  switch (type) {
    case "pomodoro": {
      const next = currentCycle < values.cycles ? "shortBreak" : "longBreak";
      return { type: next, currentCycle, targetDurationSec: cycleTarget(next, values)! };
    }
    case "shortBreak":
      return {
        type: "pomodoro",
        currentCycle: currentCycle + 1,
        targetDurationSec: cycleTarget("pomodoro", values)!,
      };
    case "longBreak":
      return {
        type: "pomodoro",
        currentCycle: 1,
        targetDurationSec: cycleTarget("pomodoro", values)!,
      };
    default:
      // A stopwatch or countdown starts over as the same phase.
      return { type, currentCycle, targetDurationSec: currentTarget };
  }
}

/** Minutes of a custom countdown, held to the range the timer offers; null when unusable. */
export function clampCountdownMinutes(minutes: number): number | null {
  if (typeof minutes !== "number" || !Number.isFinite(minutes)) return null;
  return Math.min(MAX_COUNTDOWN_MIN, Math.max(MIN_COUNTDOWN_MIN, minutes));
}
