import { describe, expect, it } from "vitest";
import { builtInPresets } from "../../model/defaults";
import {
  canSubmitPreset,
  initialPresetForm,
  presetDeleteQuestion,
  presetSummary,
  presetValuesOf,
} from "./presetForm";

describe("the preset form", () => {
  const named = { ...initialPresetForm, name: "Foco" };

  it.each([
    ["the initial values with a name", named, true],
    ["a blank name", { ...named, name: "  " }, false],
    ["181 work minutes", { ...named, workMin: "181" }, false],
    ["180 work minutes", { ...named, workMin: "180" }, true],
    ["0 work minutes", { ...named, workMin: "0" }, false],
    ["an emptied field", { ...named, shortBreakMin: "" }, false],
    ["61 short-break minutes", { ...named, shortBreakMin: "61" }, false],
    ["91 long-break minutes", { ...named, longBreakMin: "91" }, false],
    ["12.5 cycles", { ...named, cycles: "12.5" }, false],
    ["12 cycles", { ...named, cycles: "12" }, true],
    ["text in a number field", { ...named, cycles: "abc" }, false],
  ])("with %s can be submitted: %s", (_what, form, allowed) => {
    expect(canSubmitPreset(form)).toBe(allowed);
  });

  it("saves the trimmed name and the numbers", () => {
    expect(presetValuesOf({ ...named, name: "  Deep Focus 45/15 ", workMin: "45" })).toEqual({
      name: "Deep Focus 45/15",
      workMin: 45,
      shortBreakMin: 5,
      longBreakMin: 15,
      cycles: 4,
    });
  });

  it("describes a preset and asks before deleting it", () => {
    const classic = builtInPresets()[0];
    expect(presetSummary(classic)).toBe("25m trabajo • 5m corto • 15m largo • 4 ciclos");
    expect(presetDeleteQuestion(classic)).toBe('¿Eliminar preset "Pomodoro Clásico (25/5)"?');
  });
});
