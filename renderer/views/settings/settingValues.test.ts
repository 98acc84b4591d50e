import { describe, expect, it } from "vitest";
import {
  dailyGoalRange,
  goalText,
  sliderValue,
  storedNumber,
  volumeRange,
  volumeText,
} from "./settingValues";

describe("texts beside the sliders", () => {
  it.each([
    [0.8, "80%"],
    [0.35, "35%"],
    [0.1, "10%"],
    [1, "100%"],
  ])("volume %s shows %s", (volume, text) => {
    expect(volumeText(volume)).toBe(text);
  });

  it.each([
    [240, "4.0 horas (240 min)"],
    [90, "1.5 horas (90 min)"],
    [3600, "60.0 horas (3600 min)"],
    [50, "0.8 horas (50 min)"],
  ])("goal %s min shows %s", (minutes, text) => {
    expect(goalText(minutes)).toBe(text);
  });
});

describe("which slider input is stored", () => {
  it.each([
    ["0.35", volumeRange, 0.35],
    ["0.1", volumeRange, 0.1],
    ["1", volumeRange, 1],
    ["0.05", volumeRange, null],
    ["1.5", volumeRange, null],
    ["", volumeRange, null],
    ["  ", volumeRange, null],
    ["abc", volumeRange, null],
    ["NaN", volumeRange, null],
    ["Infinity", dailyGoalRange, null],
    ["90", dailyGoalRange, 90],
    ["750", dailyGoalRange, null],
  ])("%j in %o gives %s", (text, range, stored) => {
    expect(sliderValue(text, range)).toBe(stored);
  });

  it("reads a stored value that is no number as the fallback", () => {
    expect(storedNumber("240", 1200)).toBe(1200);
    expect(storedNumber(null, 0.8)).toBe(0.8);
    expect(storedNumber(Number.POSITIVE_INFINITY, 0.8)).toBe(0.8);
    expect(storedNumber(300, 1200)).toBe(300);
  });
});
