// The numeric settings of the timer and goals tabs: their slider ranges, the
// texts shown beside them, and the check that keeps anything but an in-range
// number out of the stored settings.
import type { SoundTone } from "../../model/types";

export interface SliderRange {
  min: number;
  max: number;
  step: number;
}

export const volumeRange: SliderRange = { min: 0.1, max: 1, step: 0.05 };
export const dailyGoalRange: SliderRange = { min: 30, max: 720, step: 30 };
export const weeklyGoalRange: SliderRange = { min: 180, max: 3600, step: 60 };
export const streakRange: SliderRange = { min: 10, max: 120, step: 5 };

export const soundToneOptions: readonly (readonly [tone: SoundTone, label: string])[] = [
  ["bell", "Campana Tibetana (Bell)"],
  ["marimba", "Marimba Cálida"],
  ["digital", "Digital Crisp"],
  ["soft", "Acorde Suave (Ambient)"],
];

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/**
 * The number a slider's text stands for, or null when it is no number or
 * lies outside the range; a null leaves the stored value as it was.
 */
export function sliderValue(text: string, range: SliderRange): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  if (!isFiniteNumber(value) || value < range.min || value > range.max) return null;
  return value;
}

/** A stored number, or the fallback when the document holds anything else. */
export function storedNumber(value: unknown, fallback: number): number {
  return isFiniteNumber(value) ? value : fallback;
}

/** 0.8 → "80%". */
export function volumeText(volume: number): string {
  return `${Math.round(volume * 100)}%`;
}

/** 240 → "4.0 horas (240 min)". */
export function goalText(minutes: number): string {
  return `${(minutes / 60).toFixed(1)} horas (${minutes} min)`;
}

export function streakText(minutes: number): string {
  return `${minutes} minutos`;
}
