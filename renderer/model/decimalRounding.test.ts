import { describe, expect, it } from "vitest";
import { formatDecimal, roundPercent, roundTo } from "./decimalRounding";

describe("roundTo", () => {
  // Each of these halves is stored just below its decimal value, so
  // rounding the binary product would go down.
  it.each<[string, number, number, number]>([
    ["2070 s in hours", 2070 / 3600, 2, 0.58],
    ["3654 s in hours", 3654 / 3600, 2, 1.02],
    ["0.575", 0.575, 2, 0.58],
    ["1.015", 1.015, 2, 1.02],
    ["1.005", 1.005, 2, 1.01],
    ["28.75", 28.75, 1, 28.8],
    ["57.5", 57.5, 0, 58],
    ["2.5", 2.5, 0, 3],
    ["a value already short", 1.5, 2, 1.5],
    ["a third", 1 / 3, 2, 0.33],
    ["a tiny value written with an exponent", 1e-7, 2, 0],
    ["a huge value written with an exponent", 1e21, 2, 1e21],
    ["a negative half, away from zero", -12.25, 1, -12.3],
    ["a negative value rounding to zero is 0, not -0", -0.001, 2, 0],
  ])("%s", (_what, value, decimals, expected) => {
    expect(Object.is(roundTo(value, decimals), expected)).toBe(true);
  });

  it("leaves values that are not finite as they are", () => {
    expect(roundTo(Number.NaN, 2)).toBeNaN();
    expect(roundTo(Infinity, 2)).toBe(Infinity);
  });
});

describe("roundPercent", () => {
  it.each<[string, number, number, number]>([
    ["23 of 40", 23 / 40, 0, 58],
    ["230 of 800 to one decimal", 230 / 800, 1, 28.8],
    ["1 of 3", 1 / 3, 0, 33],
    ["2 of 3", 2 / 3, 0, 67],
    ["the mean of 1 − 2/6 and 0.5", (1 - 2 / 6 + 0.5) / 2, 0, 58],
    ["a whole", 1, 0, 100],
    ["nothing", 0, 1, 0],
  ])("%s", (_what, ratio, decimals, expected) => {
    expect(roundPercent(ratio, decimals)).toBe(expected);
  });
});

describe("formatDecimal", () => {
  it.each<[number, number, string]>([
    [4.35, 1, "4.4"],
    [4.25, 1, "4.3"],
    [2.5, 1, "2.5"],
    [4, 1, "4.0"],
    [0, 1, "0.0"],
    [12.45, 1, "12.5"],
    [-3.25, 1, "-3.3"],
  ])("%s to %s decimals reads %s", (value, decimals, expected) => {
    expect(formatDecimal(value, decimals)).toBe(expected);
  });
});
