// How the goals and the streak minimum stored in the settings are read. The
// settings tab shows them and the timer view and the statistics measure work
// against them by this one rule, so the figure a slider shows is the one in
// use: a value that is missing, not a finite number, 0 or negative (a
// hand-edited or imported file) reads as the default, so no view shows a
// goal met without work or a percentage of "NaN".
import { defaultSettings, defaultStreakMinMinutes } from "./defaults";

const defaults = defaultSettings();

export function storedMinutes(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

export function dailyGoalMinutes(value: unknown): number {
  return storedMinutes(value, defaults.dailyGoalMin);
}

export function weeklyGoalMinutes(value: unknown): number {
  return storedMinutes(value, defaults.weeklyGoalMin);
}

export function streakMinimumMinutes(value: unknown): number {
  return storedMinutes(value, defaultStreakMinMinutes);
}
