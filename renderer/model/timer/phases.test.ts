import { describe, expect, it } from "vitest";
import type { Preset } from "../types";
import {
  clampCountdownMinutes,
  fallbackPresetValues,
  type NextPhase,
  nextPhase,
  presetValues,
  targetForChosenType,
} from "./phases";

const classic = presetValues({
  id: "preset-classic",
  name: "Clásico",
  workMin: 25,
  shortBreakMin: 5,
  longBreakMin: 15,
  cycles: 4,
});

describe("the pomodoro cycle", () => {
  it.each([
    { from: "pomodoro", cycle: 1, type: "shortBreak", nextCycle: 1, target: 300 },
    { from: "pomodoro", cycle: 3, type: "shortBreak", nextCycle: 3, target: 300 },
    { from: "pomodoro", cycle: 4, type: "longBreak", nextCycle: 4, target: 900 },
    { from: "pomodoro", cycle: 7, type: "longBreak", nextCycle: 7, target: 900 },
    { from: "shortBreak", cycle: 2, type: "pomodoro", nextCycle: 3, target: 1500 },
    { from: "longBreak", cycle: 4, type: "pomodoro", nextCycle: 1, target: 1500 },
    { from: "stopwatch", cycle: 2, type: "stopwatch", nextCycle: 2, target: 0 },
    { from: "countdown", cycle: 2, type: "countdown", nextCycle: 2, target: 2700 },
  ] as const)(
    "$from in cycle $cycle leads to $type",
    ({ from, cycle, type, nextCycle, target }) => {
      const current = from === "countdown" ? 2700 : from === "stopwatch" ? 0 : 1500;
      expect(nextPhase(from, cycle, current, classic)).toEqual({
        type,
        currentCycle: nextCycle,
        targetDurationSec: target,
      });
    },
  );

  it("runs four pomodoros with short breaks, then a long one, then starts over", () => {
    const sequence: string[] = [];
    let phase: NextPhase = { type: "pomodoro", currentCycle: 1, targetDurationSec: 1500 };
    for (let step = 0; step < 9; step += 1) {
      sequence.push(`${phase.type}#${phase.currentCycle}`);
      phase = nextPhase(phase.type, phase.currentCycle, phase.targetDurationSec, classic);
    }
    expect(sequence).toEqual([
      "pomodoro#1",
      "shortBreak#1",
      "pomodoro#2",
      "shortBreak#2",
      "pomodoro#3",
      "shortBreak#3",
      "pomodoro#4",
      "longBreak#4",
      "pomodoro#1",
    ]);
  });
});

describe("preset values", () => {
  it("uses the standard values for a missing preset", () => {
    expect(presetValues(undefined)).toEqual(fallbackPresetValues);
  });

  it.each([0, -5, Number.NaN, Number.POSITIVE_INFINITY, "25", null])(
    "replaces an unusable value (%s) by the standard one, field by field",
    (bad) => {
      const preset = {
        id: "p",
        name: "Roto",
        workMin: bad,
        shortBreakMin: 7,
        longBreakMin: bad,
        cycles: bad,
      } as unknown as Preset;
      expect(presetValues(preset)).toEqual({
        cycles: 4,
        workMin: 25,
        shortBreakMin: 7,
        longBreakMin: 15,
      });
    },
  );

  it("gives every chosen type its starting length", () => {
    expect(targetForChosenType("pomodoro", classic)).toBe(1500);
    expect(targetForChosenType("shortBreak", classic)).toBe(300);
    expect(targetForChosenType("longBreak", classic)).toBe(900);
    expect(targetForChosenType("stopwatch", classic)).toBe(0);
    expect(targetForChosenType("countdown", classic)).toBe(1800);
  });

  it("never gives a timed phase a length of 0 seconds", () => {
    const tiny = presetValues({
      id: "t",
      name: "t",
      workMin: 0.001,
      shortBreakMin: 1,
      longBreakMin: 1,
      cycles: 1,
    });
    expect(targetForChosenType("pomodoro", tiny)).toBe(1);
  });
});

describe("countdown length", () => {
  it.each([
    [0, 1],
    [-3, 1],
    [1, 1],
    [45, 45],
    [720, 720],
    [1000, 720],
    [Number.NaN, null],
    [Number.POSITIVE_INFINITY, null],
  ])("%s minutes become %s", (minutes, expected) => {
    expect(clampCountdownMinutes(minutes)).toBe(expected);
  });
});
