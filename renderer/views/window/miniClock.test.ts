import { describe, expect, it } from "vitest";
import type { MiniSnapshot } from "../../model/messages";
import { readMiniClock, showsDistractionRow } from "./miniClock";

const NOW = Date.UTC(2026, 11, 15, 9, 0, 0);

function snapshot(fields: Partial<MiniSnapshot> = {}): MiniSnapshot {
  return {
    type: "pomodoro",
    status: "running",
    elapsedSec: 0,
    remainingSec: 1500,
    targetDurationSec: 1500,
    progress: 0,
    projectName: "Deep Work",
    projectColor: "#8B5CF6",
    distractionCount: 0,
    theme: "dark",
    colorTheme: "aurora",
    mode: "dark",
    updatedAt: NOW,
    ...fields,
  };
}

describe("the mini clock", () => {
  it.each([
    {
      name: "a running pomodoro counts on by whole seconds since the snapshot",
      given: snapshot({ elapsedSec: 100, updatedAt: NOW - 2600 }),
      text: "23:18",
      progress: 102 / 1500,
    },
    {
      name: "a paused snapshot stays as it is, however old",
      given: snapshot({ status: "paused", elapsedSec: 100, updatedAt: NOW - 3_600_000 }),
      text: "23:20",
      progress: 100 / 1500,
    },
    {
      name: "a snapshot from a clock ahead of this one does not count back",
      given: snapshot({ elapsedSec: 100, updatedAt: NOW + 5000 }),
      text: "23:20",
      progress: 100 / 1500,
    },
    {
      name: "a countdown past its end stops at 00:00 with a full bar",
      given: snapshot({ type: "countdown", elapsedSec: 590, targetDurationSec: 600 }),
      at: NOW + 60_000,
      text: "00:00",
      progress: 1,
    },
    {
      name: "a stopwatch shows the elapsed time and a full bar",
      given: snapshot({ type: "stopwatch", elapsedSec: 5999, targetDurationSec: 0 }),
      text: "99:59",
      progress: 1,
    },
    {
      name: "a stopwatch goes from 99:59 to 100:00",
      given: snapshot({ type: "stopwatch", elapsedSec: 5999, targetDurationSec: 0 }),
      at: NOW + 1000,
      text: "100:00",
      progress: 1,
    },
    {
      name: "minutes are not wrapped into hours",
      given: snapshot({ type: "stopwatch", status: "paused", elapsedSec: 125 * 60 + 7 }),
      text: "125:07",
      progress: 1,
    },
    {
      name: "a break without a target shows an empty bar",
      given: snapshot({ type: "shortBreak", status: "idle", targetDurationSec: 0 }),
      text: "00:00",
      progress: 0,
    },
  ])("$name", ({ given, at, text, progress }) => {
    const reading = readMiniClock(given, at ?? NOW);
    expect(reading.text).toBe(text);
    expect(reading.progress).toBeCloseTo(progress, 10);
  });

  it("shows dashes and an empty bar without a snapshot", () => {
    expect(readMiniClock(null, NOW)).toEqual({ shownSec: 0, progress: 0, text: "--:--" });
  });
});

describe("the distraction row", () => {
  it.each([
    { type: "pomodoro", status: "running", shown: true },
    { type: "pomodoro", status: "paused", shown: true },
    { type: "stopwatch", status: "running", shown: true },
    { type: "countdown", status: "paused", shown: true },
    { type: "pomodoro", status: "idle", shown: false },
    { type: "shortBreak", status: "running", shown: false },
    { type: "longBreak", status: "paused", shown: false },
  ])("$type $status: shown $shown", ({ type, status, shown }) => {
    expect(showsDistractionRow(snapshot({ type, status }))).toBe(shown);
  });

  it("is not shown without a snapshot", () => {
    expect(showsDistractionRow(null)).toBe(false);
  });
});
