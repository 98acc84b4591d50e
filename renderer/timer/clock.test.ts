import { describe, expect, it } from "vitest";
import { deriveTime, elapsedSeconds, heartbeatMark, stretchSeconds } from "./clock";

describe("elapsed time from the clock", () => {
  it.each([
    { now: 10_999, started: 1_000, expected: 9, case: "fraction of a second dropped" },
    { now: 11_000, started: 1_000, expected: 10, case: "exact seconds" },
    { now: 500, started: 1_000, expected: 0, case: "clock set backwards" },
    { now: 5_000, started: null, expected: 0, case: "no start time" },
    { now: Number.NaN, started: 1_000, expected: 0, case: "unusable clock value" },
  ])("stretch: $case", ({ now, started, expected }) => {
    expect(stretchSeconds(now, started)).toBe(expected);
  });

  it("adds the current stretch to the earlier ones and never falls below them", () => {
    expect(elapsedSeconds(300, 1_000, 61_500)).toBe(360);
    expect(elapsedSeconds(300, 100_000, 1_000)).toBe(300);
    expect(elapsedSeconds(300, null, 99_999)).toBe(300);
  });
});

describe("derived values", () => {
  it.each([
    { type: "pomodoro", target: 1500, elapsed: 0, remaining: 1500, progress: 0 },
    { type: "pomodoro", target: 1500, elapsed: 750, remaining: 750, progress: 0.5 },
    { type: "pomodoro", target: 1500, elapsed: 4000, remaining: 0, progress: 1 },
    { type: "countdown", target: 60, elapsed: -5, remaining: 60, progress: 0 },
    { type: "stopwatch", target: 0, elapsed: 125, remaining: 0, progress: 0 },
    { type: "stopwatch", target: 900, elapsed: 125, remaining: 0, progress: 0 },
  ] as const)("$type at $elapsed of $target", ({ type, target, elapsed, remaining, progress }) => {
    const time = deriveTime(type, target, elapsed);
    expect(time.remainingSec).toBe(remaining);
    expect(time.progress).toBe(progress);
    expect(time.elapsedSec).toBe(Math.max(0, elapsed));
  });

  it("changes the heartbeat mark every five seconds", () => {
    expect([0, 4, 5, 9, 10, 901].map(heartbeatMark)).toEqual([0, 0, 1, 1, 2, 180]);
  });
});
