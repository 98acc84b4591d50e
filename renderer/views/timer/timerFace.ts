// What the timer view derives from the engine and the records on every
// drawing: the project and preset it shows, the phase colour, the cycle row
// and the ring's geometry. Deriving never changes the engine's selection.
import { findRecord, recordsOf, textField } from "../../model/recordFields";
import type { PhaseType, Preset, Project } from "../../model/types";

export const phaseTabs: readonly { type: PhaseType; label: string }[] = [
  { type: "pomodoro", label: "Pomodoro" },
  { type: "shortBreak", label: "Descanso Corto" },
  { type: "longBreak", label: "Descanso Largo" },
  { type: "stopwatch", label: "Cronómetro" },
  { type: "countdown", label: "Cuenta Atrás" },
];

/** Pomodoros and breaks follow the preset's cycle; the stopwatch and countdown do not. */
export function followsCycle(type: PhaseType): boolean {
  return type === "pomodoro" || type === "shortBreak" || type === "longBreak";
}

export function isBreakPhase(type: PhaseType): boolean {
  return type === "shortBreak" || type === "longBreak";
}

/**
 * The selected project, archived ones too; none when the selection names no
 * project. The phase is recorded under the selected id whatever it names, so
 * the ring must not name another project as a stand-in: the user reads it as
 * the project the time goes to.
 */
export function shownProject(
  projects: readonly Project[],
  selectedProjectId: string,
): Project | undefined {
  return findRecord(recordsOf(projects), selectedProjectId);
}

export function phaseColor(type: PhaseType, project: Project | undefined): string {
  if (isBreakPhase(type)) return "var(--accent-tertiary)";
  return textField(project, "color") || "var(--accent-primary)";
}

/** The dot beside the project's name under the clock. */
export function projectDotColor(project: Project | undefined, colorTheme: unknown): string {
  const color = textField(project, "color");
  if (color !== "") return color;
  return colorTheme === "oled" ? "var(--accent-primary)" : "#8B5CF6";
}

export function shownPreset(
  presets: readonly Preset[],
  selectedPresetId: string,
): Preset | undefined {
  const records = recordsOf(presets);
  return findRecord(records, selectedPresetId) ?? records[0];
}

export const DEFAULT_CYCLES = 4;
/** A damaged preset must not draw thousands of dots. */
const MAX_CYCLE_DOTS = 12;

export interface CycleRow {
  text: string;
  /** One entry per dot, true when lit. */
  dots: boolean[];
}

export function cycleRow(currentCycle: number, preset: Preset | undefined): CycleRow {
  const value: unknown = preset?.cycles;
  const cycles =
    typeof value === "number" && Number.isFinite(value) && value >= 1
      ? Math.floor(value)
      : DEFAULT_CYCLES;
  const dots = Array.from({ length: Math.min(cycles, MAX_CYCLE_DOTS) }, (_, index) => {
    return index + 1 <= currentCycle;
  });
  return { text: `Ciclo ${currentCycle} de ${cycles}`, dots };
}

export const ring = {
  size: 270,
  center: 135,
  radius: 115,
  strokeWidth: 10,
} as const;

export const ringCircumference = 2 * Math.PI * ring.radius;

/**
 * How far the arc's dash is shifted: the arc shows what is left of the
 * phase, full at the start and empty at the end. The stopwatch stays full.
 */
export function ringOffset(type: PhaseType, progress: number): number {
  if (type === "stopwatch" || !Number.isFinite(progress)) return 0;
  return Math.min(1, Math.max(0, progress)) * ringCircumference;
}

/** The quick lengths of the countdown set-up, in minutes. */
export const countdownQuickMinutes: readonly number[] = [15, 25, 45, 60];
export const countdownSlider = { min: 5, max: 120, step: 5 } as const;

/** The idle countdown's own length in whole minutes, as the slider shows it. */
export function countdownMinutes(targetDurationSec: number): number {
  return Number.isFinite(targetDurationSec) ? Math.max(1, Math.round(targetDurationSec / 60)) : 30;
}
