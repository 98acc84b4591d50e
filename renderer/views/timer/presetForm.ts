// The presets editor's form: its fields as typed, the checks that decide
// whether it can be submitted, and the texts of the preset list.
import { textField } from "../../model/recordFields";
import type { Preset } from "../../model/types";

export type PresetNumberField = "workMin" | "shortBreakMin" | "longBreakMin" | "cycles";

/** The fields as typed: number fields keep their text, so clearing one does not type a 0. */
export interface PresetForm {
  name: string;
  workMin: string;
  shortBreakMin: string;
  longBreakMin: string;
  cycles: string;
}

export const presetNumberFields: readonly {
  field: PresetNumberField;
  label: string;
  min: number;
  max: number;
}[] = [
  { field: "workMin", label: "Trabajo (min):", min: 1, max: 180 },
  { field: "shortBreakMin", label: "D. Corto (min):", min: 1, max: 60 },
  { field: "longBreakMin", label: "D. Largo (min):", min: 1, max: 90 },
  { field: "cycles", label: "Ciclos:", min: 1, max: 12 },
];

export const initialPresetForm: Readonly<PresetForm> = {
  name: "",
  workMin: "25",
  shortBreakMin: "5",
  longBreakMin: "15",
  cycles: "4",
};

/**
 * A stored number as a field shows it: a number or a text as it is, anything
 * else as nothing (the form then asks for a value before it saves).
 */
function storedNumberText(value: unknown, empty = ""): string {
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return typeof value === "string" ? value : empty;
}

export function presetFormOf(preset: Preset): PresetForm {
  return {
    name: textField(preset, "name"),
    workMin: storedNumberText(preset.workMin),
    shortBreakMin: storedNumberText(preset.shortBreakMin),
    longBreakMin: storedNumberText(preset.longBreakMin),
    cycles: storedNumberText(preset.cycles),
  };
}

/** An emptied number field holds 0. */
export function fieldNumber(text: string): number {
  return text.trim() === "" ? 0 : Number(text);
}

export function isNameFilled(form: PresetForm): boolean {
  return form.name.trim() !== "";
}

/** The same checks the form's fields make themselves: a name, whole numbers within their ranges. */
export function canSubmitPreset(form: PresetForm): boolean {
  return (
    isNameFilled(form) &&
    presetNumberFields.every(({ field, min, max }) => {
      const value = fieldNumber(form[field]);
      return Number.isInteger(value) && value >= min && value <= max;
    })
  );
}

export interface PresetValues {
  name: string;
  workMin: number;
  shortBreakMin: number;
  longBreakMin: number;
  cycles: number;
}

export function presetValuesOf(form: PresetForm): PresetValues {
  return {
    name: form.name.trim(),
    workMin: fieldNumber(form.workMin),
    shortBreakMin: fieldNumber(form.shortBreakMin),
    longBreakMin: fieldNumber(form.longBreakMin),
    cycles: fieldNumber(form.cycles),
  };
}

/** "25m trabajo • 5m corto • 15m largo • 4 ciclos". */
export function presetSummary(preset: Preset): string {
  const [work, short, long, cycles] = (
    ["workMin", "shortBreakMin", "longBreakMin", "cycles"] as const
  ).map((field) => storedNumberText(preset[field], "?"));
  return `${work}m trabajo • ${short}m corto • ${long}m largo • ${cycles} ciclos`;
}

export function presetDeleteQuestion(preset: Preset): string {
  return `¿Eliminar preset "${textField(preset, "name")}"?`;
}
