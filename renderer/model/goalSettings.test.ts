import { describe, expect, it } from "vitest";
import { dailyGoalMinutes, streakMinimumMinutes, weeklyGoalMinutes } from "./goalSettings";

describe("the stored goals", () => {
  const readers = [
    ["daily goal", dailyGoalMinutes, 240],
    ["weekly goal", weeklyGoalMinutes, 1200],
    ["streak minimum", streakMinimumMinutes, 25],
  ] as const;
  const unusable = [0, -30, Number.NaN, Number.POSITIVE_INFINITY, "120", null, undefined];

  it.each(readers)("a %s takes a positive number as it is", (_name, read) => {
    expect([90, 40, 3600, 0.5].map(read)).toEqual([90, 40, 3600, 0.5]);
  });

  it.each(readers)("a %s stored as anything else reads as %d", (_name, read, fallback) => {
    expect(unusable.map(read)).toEqual(unusable.map(() => fallback));
  });
});
