import { withZone } from "../../test/zone";
import { describe, expect, it } from "vitest";
import type { Session } from "../types";
import { dailyGoalMinutes, dailyGoalProgress, todayWorkSeconds } from "./dailyGoal";

const session = (
  startedAt: string,
  endedAt: string,
  type: Session["type"] = "pomodoro",
): Session => ({
  id: `s-${startedAt}`,
  projectId: "proj-deepwork",
  startedAt,
  endedAt,
  durationSec: 0,
  type,
});

describe("the daily goal", () => {
  it.each([
    [240, 240],
    [90, 90],
    [0, 240],
    [-30, 240],
    [Number.NaN, 240],
    [Number.POSITIVE_INFINITY, 240],
    ["120", 240],
    [null, 240],
    [undefined, 240],
  ])("reads a goal of %j as %d minutes", (value, minutes) => {
    expect(dailyGoalMinutes(value)).toBe(minutes);
  });

  it.each([
    [0, 240, { percent: 0, reached: false, text: "0.0h / 4.0h (0%)" }],
    [4.5 * 3600, 240, { percent: 100, reached: true, text: "4.5h / 4.0h (100%)" }],
    [4 * 3600, 240, { percent: 100, reached: true, text: "4.0h / 4.0h (100%)" }],
    [4 * 3600 - 1, 240, { percent: 100, reached: false, text: "4.0h / 4.0h (100%)" }],
    [3600, 240, { percent: 25, reached: false, text: "1.0h / 4.0h (25%)" }],
    [3600, 0, { percent: 25, reached: false, text: "1.0h / 4.0h (25%)" }],
    [1234, 90, { percent: 23, reached: false, text: "0.3h / 1.5h (23%)" }],
    // Exact decimal halves round up, though their binary fractions lie just below.
    [8280, 240, { percent: 58, reached: false, text: "2.3h / 4.0h (58%)" }],
    [540, 240, { percent: 4, reached: false, text: "0.2h / 4.0h (4%)" }],
  ])("shows %d seconds of a %j-minute goal", (seconds, goal, expected) => {
    expect(dailyGoalProgress(seconds, goal)).toEqual(expected);
  });

  it("counts today's part of work sessions only, a session over midnight included", () => {
    // Local dates in Europe/Madrid (UTC+1 in December).
    withZone("Europe/Madrid", () => {
      const sessions = [
        session("2026-12-14T22:30:00.000Z", "2026-12-14T23:30:00.000Z"),
        session("2026-12-15T08:00:00.000Z", "2026-12-15T08:25:00.000Z", "countdown"),
        session("2026-12-15T08:25:00.000Z", "2026-12-15T08:30:00.000Z", "shortBreak"),
        session("2026-12-13T08:00:00.000Z", "2026-12-13T09:00:00.000Z", "stopwatch"),
        session("not a date", "2026-12-15T09:00:00.000Z"),
      ];
      expect(todayWorkSeconds(sessions, "2026-12-15")).toBe(30 * 60 + 25 * 60);
    });
  });
});
