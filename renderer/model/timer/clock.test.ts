import { describe, expect, it } from "vitest";
import {
  deriveTime,
  elapsedSeconds,
  heartbeatMark,
  msUntilNextSecond,
  msUntilNextTick,
  stretchSeconds,
} from "./clock";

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

describe("the next whole second of a running stretch", () => {
  it.each([
    { now: 1_000, started: 1_000, expected: 1000, case: "just started" },
    { now: 1_001, started: 1_000, expected: 999, case: "a millisecond in" },
    { now: 62_750, started: 1_000, expected: 250, case: "a minute and three quarters in" },
    { now: 61_000, started: 1_000, expected: 1000, case: "on a whole second" },
    {
      now: 500,
      started: 3_600_000,
      expected: 1000,
      case: "clock set backwards: looked at again soon",
    },
    { now: 5_000, started: null, expected: 1000, case: "no start time" },
    { now: Number.NaN, started: 1_000, expected: 1000, case: "unusable clock value" },
  ])("$case", ({ now, started, expected }) => {
    expect(msUntilNextSecond(started, now)).toBe(expected);
  });

  it("lands where the elapsed seconds change", () => {
    const started = 1_234;
    for (const now of [1_234, 2_000, 9_999, 10_233, 10_234]) {
      const next = now + msUntilNextSecond(started, now);
      expect(stretchSeconds(next, started)).toBe(stretchSeconds(now, started) + 1);
      expect(stretchSeconds(next - 1, started)).toBe(stretchSeconds(now, started));
    }
  });
});

describe("the next tick of a running phase", () => {
  const pomodoro = { type: "pomodoro", targetDurationSec: 1500 } as const;
  const at = (elapsedMs: number, accumulatedElapsedSec = 0) => ({
    ...pomodoro,
    startedTimestamp: 10_000,
    accumulatedElapsedSec,
    now: 10_000 + elapsedMs,
  });

  it.each([
    { case: "shown: the next whole second", timing: at(2_300), hidden: false, expected: 700 },
    { case: "hidden: the next heartbeat mark", timing: at(2_300), hidden: true, expected: 2_700 },
    { case: "hidden, just past a mark", timing: at(5_000), hidden: true, expected: 5_000 },
    { case: "hidden, a second before a mark", timing: at(9_000), hidden: true, expected: 1_000 },
    {
      case: "hidden, after a pause: marks count the whole phase",
      timing: at(1_500, 3),
      hidden: true,
      expected: 500,
    },
    {
      case: "hidden, the end of a countdown before the next mark",
      timing: { ...at(61_250), type: "countdown", targetDurationSec: 63 },
      hidden: true,
      expected: 1_750,
    },
    {
      case: "hidden, a countdown already at its end",
      timing: { ...at(70_250), type: "countdown", targetDurationSec: 63 },
      hidden: true,
      expected: 750,
    },
    {
      case: "hidden stopwatch: heartbeats only",
      timing: { ...at(3_600_100), type: "stopwatch", targetDurationSec: 0 },
      hidden: true,
      expected: 4_900,
    },
    {
      case: "hidden, clock set backwards: looked at again soon",
      timing: at(-50_000),
      hidden: true,
      expected: 5_000,
    },
  ] as const)("$case", ({ timing, hidden, expected }) => {
    expect(msUntilNextTick(timing, timing.now, hidden)).toBe(expected);
  });

  it("wakes a hidden page exactly when the heartbeat mark or the end is reached", () => {
    const timing = {
      type: "countdown",
      targetDurationSec: 47,
      startedTimestamp: 1_234,
      accumulatedElapsedSec: 2,
    } as const;
    let now = 1_234;
    const woken: number[] = [];
    while (woken.length < 10) {
      now += msUntilNextTick(timing, now, true);
      woken.push(elapsedSeconds(timing.accumulatedElapsedSec, timing.startedTimestamp, now));
      expect(elapsedSeconds(2, 1_234, now - 1)).toBe(woken.at(-1)! - 1);
    }
    expect(woken).toEqual([5, 10, 15, 20, 25, 30, 35, 40, 45, 47]);
  });
});
