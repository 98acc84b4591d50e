import { withZone } from "../../test/zone";
import { describe, expect, it } from "vitest";
import { localDate, parseDateKey } from "../calendar/calendarDates";
import { splitSessionByDay } from "../calendar/calendarSlices";
import type { Session } from "../types";
import { dailyGoalProgress, todayWorkSeconds } from "./dailyGoal";
import { isWorkSession } from "./statisticsWork";
import { withFirst, without, withReplaced } from "../listChanges";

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

  describe("reads the same as cutting every work session into days", () => {
    // The plain reading, with no text passed over unparsed.
    const plainSeconds = (sessions: readonly unknown[], todayKey: string) =>
      sessions
        .filter(isWorkSession)
        .flatMap(splitSessionByDay)
        .filter((slice) => slice.dateKey === todayKey)
        .reduce((total, slice) => total + slice.durationSec, 0);

    const utc = (ms: number) => new Date(ms).toISOString();
    const hourMs = 3_600_000;

    /** Sessions ending around the day's start and end, and the same ends written otherwise. */
    function sessionsAround(todayKey: string): unknown[] {
      const day = parseDateKey(todayKey);
      const fromMs = day.getTime();
      const toMs = localDate(day.getFullYear(), day.getMonth(), day.getDate() + 1).getTime();
      const ends = [-25 * hourMs, -hourMs, -1000, -1, 0, 1, 500, 1000, hourMs, 23 * hourMs].flatMap(
        (offset) => [fromMs + offset, toMs + offset],
      );
      const sessions: unknown[] = ends.flatMap((endMs) => [
        session(utc(endMs - hourMs / 2), utc(endMs)),
        session(utc(endMs - 2 * hourMs), utc(endMs), "stopwatch"),
        session(utc(endMs - hourMs / 2), utc(endMs), "longBreak"),
      ]);
      // Half an hour into the day, written in ways the language also reads,
      // several of which sort before the day's start as texts.
      const laterMs = fromMs + hourMs / 2;
      const later = utc(laterMs);
      const offsetText = (minutes: number) => {
        const local = utc(laterMs + minutes * 60_000).slice(0, 23);
        const sign = minutes < 0 ? "-" : "+";
        const hours = String(Math.abs(minutes) / 60).padStart(2, "0");
        return `${local}${sign}${hours}:00`;
      };
      for (const end of [
        `+00${later}`,
        later.replace("T", " ").replace(".000Z", "Z"),
        later.replace(".000Z", "Z"),
        later.replace("Z", "z"),
        offsetText(-300),
        offsetText(180),
      ]) {
        sessions.push(session(utc(fromMs - hourMs / 2), end));
      }
      return sessions;
    }

    // Texts out of range that engines read by rolling over into the next
    // day or month: each sorts before the start of the day it lands on.
    const rolledOver = [
      session("2025-02-28T23:30:00.000Z", "2025-02-29T10:00:00.000Z"),
      session("2026-04-30T23:00:00.000Z", "2026-04-31T10:00:00.000Z"),
      session("2026-12-14T22:00:00.000Z", "2026-12-14T24:00:00.000Z"),
      session("2026-12-14T22:00:00.000Z", "2026-12-14T23:59:60.000Z"),
      session("2026-12-14T22:00:00.000Z", "2026-12-14T21:99:00.000Z"),
    ];

    const oddRecords: unknown[] = [
      null,
      7,
      "2026-12-15T08:00:00.000Z",
      ["2026-12-15T08:00:00.000Z"],
      { type: "pomodoro" },
      {
        type: "pomodoro",
        startedAt: Date.UTC(2026, 11, 15, 8),
        endedAt: Date.UTC(2026, 11, 15, 9),
      },
      { type: "pomodoro", startedAt: "2026-12-15T08:00:00.000Z", endedAt: {} },
      { type: 3, startedAt: "2026-12-15T08:00:00.000Z", endedAt: "2026-12-15T09:00:00.000Z" },
      session("2026-12-15T09:00:00.000Z", "2026-12-15T08:00:00.000Z"),
      session("2020-12-15T08:00:00.000Z", "2026-12-15T09:00:00.000Z"),
      session("not a date", "2026-12-15T09:00:00.000Z"),
      session("2026-12-15T08:00:00.000Z", "not a date"),
    ];

    it.each([
      ["Europe/Madrid", "2026-12-15"],
      // The clocks go forward and back at 02:00 and 03:00.
      ["Europe/Madrid", "2026-03-29"],
      ["Europe/Madrid", "2026-10-25"],
      ["Europe/Madrid", "2025-03-01"],
      ["Europe/Madrid", "2026-05-01"],
      ["America/Santiago", "2026-12-15"],
      // Midnight is skipped: the day begins at 01:00.
      ["America/Santiago", "2026-09-06"],
      // The clock goes back from midnight to 23:00 of the day before.
      ["America/Santiago", "2026-04-04"],
      ["America/Santiago", "2026-04-05"],
      ["America/Santiago", "2025-03-01"],
      ["America/Santiago", "2026-05-01"],
    ])("in %s on %s", (zone, todayKey) => {
      withZone(zone, () => {
        const sessions = [...sessionsAround(todayKey), ...rolledOver, ...oddRecords];
        const readings = sessions.map((one) => [
          one,
          todayWorkSeconds([one] as Session[], todayKey),
        ]);
        const expected = sessions.map((one) => [one, plainSeconds([one], todayKey)]);
        expect(readings).toEqual(expected);
        expect(todayWorkSeconds(sessions as Session[], todayKey)).toBe(
          plainSeconds(sessions, todayKey),
        );
        // Not a table of zeros: the day has work on it.
        expect(plainSeconds(sessions, todayKey)).toBeGreaterThan(0);
      });
    });
  });
});

describe("today's work of a list made from another", () => {
  // Local dates in Europe/Madrid (UTC+1 in December): the 15th runs from 23:00 UTC on the 14th.
  const today = [
    session("2026-12-15T08:00:00.000Z", "2026-12-15T08:25:00.000Z"),
    session("2026-12-14T22:30:00.000Z", "2026-12-14T23:30:00.000Z"),
    session("2026-12-14T08:00:00.000Z", "2026-12-14T08:25:00.000Z"),
  ];
  const later = session("2026-12-15T10:00:00.000Z", "2026-12-15T10:25:00.000Z");
  it.each<[string, (list: Session[]) => Session[], number]>([
    ["a session of today in front", (list) => withFirst(list, later), 25 + 25 + 30],
    [
      "a session of another day in front",
      (list) => withFirst(list, session("2026-12-13T10:00:00.000Z", "2026-12-13T10:25:00.000Z")),
      25 + 30,
    ],
    [
      "a session moved off the day",
      (list) =>
        withReplaced(
          list,
          (kept) => kept === list[0],
          (kept) => ({
            ...kept,
            startedAt: "2026-12-14T09:00:00.000Z",
            endedAt: "2026-12-14T09:25:00.000Z",
          }),
        ),
      30,
    ],
    ["the session over midnight deleted", (list) => without(list, (kept) => kept === list[1]), 25],
    [
      "several changes in a row",
      (list) => without(withFirst(withFirst(list, later), later), (kept) => kept === list[0]),
      25 + 25 + 30,
    ],
  ])("reads %s as the whole list does", (_label, change, minutes) => {
    let after: Session[] = [];
    withZone("Europe/Madrid", () => {
      const before = [...today];
      expect(todayWorkSeconds(before, "2026-12-15")).toBe(55 * 60);
      after = change(before);
      expect(todayWorkSeconds(after, "2026-12-15")).toBe(minutes * 60);
      // The same records in a list with no change are read one by one.
      expect(todayWorkSeconds([...after], "2026-12-15")).toBe(minutes * 60);
      // Another day is read afresh.
      expect(todayWorkSeconds(after, "2026-12-14")).toBe(
        todayWorkSeconds([...after], "2026-12-14"),
      );
    });
    // So is the same day in another zone.
    withZone("America/Santiago", () => {
      expect(todayWorkSeconds(after, "2026-12-15")).toBe(
        todayWorkSeconds([...after], "2026-12-15"),
      );
    });
  });
});
