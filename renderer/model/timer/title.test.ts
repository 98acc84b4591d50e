import { describe, expect, it } from "vitest";
import { formatClock, timerTitle } from "./title";

describe("window title", () => {
  it.each([
    [0, "00:00"],
    [5, "00:05"],
    [1445, "24:05"],
    [5400, "90:00"],
    [7500, "125:00"],
  ])("clock of %i seconds reads %s", (seconds, clock) => {
    expect(formatClock(seconds)).toBe(clock);
  });

  it.each([
    {
      case: "idle",
      input: {
        status: "idle",
        type: "pomodoro",
        elapsedSec: 0,
        remainingSec: 1500,
        projectName: "Deep Work",
      },
      title: "Quillmet",
    },
    {
      case: "paused pomodoro",
      input: {
        status: "paused",
        type: "pomodoro",
        elapsedSec: 55,
        remainingSec: 1445,
        projectName: "Deep Work",
      },
      title: "⏸ 24:05 - Deep Work | Quillmet",
    },
    {
      case: "running countdown of over an hour",
      input: {
        status: "running",
        type: "countdown",
        elapsedSec: 0,
        remainingSec: 7500,
        projectName: "Estudio",
      },
      title: "125:00 - Estudio | Quillmet",
    },
    {
      case: "stopwatch counting up",
      input: {
        status: "running",
        type: "stopwatch",
        elapsedSec: 61,
        remainingSec: 0,
        projectName: "Estudio",
      },
      title: "01:01 - Estudio | Quillmet",
    },
    {
      case: "project that no longer exists",
      input: {
        status: "running",
        type: "shortBreak",
        elapsedSec: 0,
        remainingSec: 300,
        projectName: undefined,
      },
      title: "05:00 - Quillmet | Quillmet",
    },
  ] as const)("$case", ({ input, title }) => {
    expect(timerTitle(input)).toBe(title);
  });
});
