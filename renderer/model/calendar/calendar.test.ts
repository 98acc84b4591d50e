import { describe, expect, it } from "vitest";
import {
  buildDayDetail,
  dayTotals,
  formatDuration,
  heatLevel,
  isSameDay,
  monthGrid,
  overlapsExistingSession,
  parseDateKey,
  splitSessionByDay,
  startOfWeek,
  toDateKey,
  weekDays,
} from "./calendar";
import { inZone, localIso, projectA, projectB, sessionAt } from "./calendarFixtures";
import type { Session } from "../types";

const local = (text: string) => new Date(text);

describe("date keys and weeks", () => {
  it.each([
    ["2025-03-07T00:00", "2025-03-07"],
    ["2025-03-07T23:59:59.999", "2025-03-07"],
    ["2025-12-31T12:00", "2025-12-31"],
  ])("toDateKey(%s) is %s", (time, key) => {
    expect(toDateKey(local(time))).toBe(key);
  });

  it("reads a key as local midnight, also for years below 100", () => {
    expect(parseDateKey("2025-03-30").getTime()).toBe(local("2025-03-30T00:00").getTime());
    const early = parseDateKey("0050-06-01");
    expect([early.getFullYear(), early.getMonth(), early.getDate()]).toEqual([50, 5, 1]);
    expect(toDateKey(early)).toBe("0050-06-01");
    expect(Number.isNaN(parseDateKey("no-es-fecha").getTime())).toBe(true);
  });

  it.each([
    ["a Sunday", "2025-03-09T18:00", "2025-03-03"],
    ["a Monday", "2025-03-03T09:30", "2025-03-03"],
    ["a Wednesday", "2025-03-05T00:00", "2025-03-03"],
    ["a Sunday after the spring change", "2025-03-30T12:00", "2025-03-24"],
  ])("startOfWeek of %s is the Monday at 00:00", (_what, time, monday) => {
    const start = startOfWeek(local(time));
    expect(toDateKey(start)).toBe(monday);
    expect([start.getHours(), start.getMinutes(), start.getMilliseconds()]).toEqual([0, 0, 0]);
  });

  it("weekDays keeps the time of day across a clock change", () => {
    const days = weekDays(local("2025-03-28T10:15"));
    expect(days.map(toDateKey)).toEqual([
      "2025-03-28",
      "2025-03-29",
      "2025-03-30",
      "2025-03-31",
      "2025-04-01",
      "2025-04-02",
      "2025-04-03",
    ]);
    expect(days.every((day) => day.getHours() === 10 && day.getMinutes() === 15)).toBe(true);
  });

  it("isSameDay compares local dates", () => {
    expect(isSameDay(local("2025-03-07T00:00"), local("2025-03-07T23:59"))).toBe(true);
    expect(isSameDay(local("2025-03-07T23:59"), local("2025-03-08T00:00"))).toBe(false);
  });
});

describe("monthGrid", () => {
  it.each([
    ["February 2021 (starts on a Monday)", 2021, 1, 28, "2021-02-01", "2021-02-28"],
    ["February 2026", 2026, 1, 35, "2026-01-26", "2026-03-01"],
    ["March 2025 (starts on a Saturday)", 2025, 2, 42, "2025-02-24", "2025-04-06"],
    ["October 2025 (autumn clock change)", 2025, 9, 35, "2025-09-29", "2025-11-02"],
  ])("%s", (_what, year, month, count, first, last) => {
    const grid = monthGrid(year, month);
    expect(grid).toHaveLength(count);
    expect(toDateKey(grid[0])).toBe(first);
    expect(toDateKey(grid[grid.length - 1])).toBe(last);
    expect(grid.every((day) => day.getHours() === 0 && day.getMinutes() === 0)).toBe(true);
    expect(new Set(grid.map(toDateKey)).size).toBe(count);
  });

  it("gives nothing for a month that is not a number", () => {
    expect(monthGrid(2025, Number.NaN)).toEqual([]);
  });
});

describe("splitSessionByDay", () => {
  // Some cases cross Madrid's clock changes of 2025.
  inZone("Europe/Madrid");

  it.each([
    [
      "22:30 to 01:15",
      "2025-03-07T22:30",
      "2025-03-08T01:15",
      [
        ["2025-03-07", 5400],
        ["2025-03-08", 4500],
      ],
      true,
    ],
    ["23:00 to midnight", "2025-03-07T23:00", "2025-03-08T00:00", [["2025-03-07", 3600]], true],
    ["within one day", "2025-03-07T09:00", "2025-03-07T09:25", [["2025-03-07", 1500]], false],
    [
      "three dates",
      "2025-03-06T20:00",
      "2025-03-08T02:00",
      [
        ["2025-03-06", 14400],
        ["2025-03-07", 86400],
        ["2025-03-08", 7200],
      ],
      true,
    ],
    [
      "over the 23-hour spring day",
      "2025-03-29T22:00",
      "2025-03-31T01:00",
      [
        ["2025-03-29", 7200],
        ["2025-03-30", 82800],
        ["2025-03-31", 3600],
      ],
      true,
    ],
    [
      "over the 25-hour autumn day",
      "2025-10-25T22:00",
      "2025-10-27T01:00",
      [
        ["2025-10-25", 7200],
        ["2025-10-26", 90000],
        ["2025-10-27", 3600],
      ],
      true,
    ],
    [
      "pieces rounded by themselves, halves up",
      "2025-03-07T23:59:59.500",
      "2025-03-08T00:00:00.400",
      [["2025-03-07", 1]],
      true,
    ],
  ])("%s", (_what, start, end, expected, isSplit) => {
    const session = sessionAt(start, end, { durationSec: 1 });
    const slices = splitSessionByDay(session);
    expect(slices.map((slice) => [slice.dateKey, slice.durationSec])).toEqual(expected);
    expect(
      slices.every((slice) => slice.isSplit === isSplit && slice.originalSession === session),
    ).toBe(true);
  });

  const base = sessionAt("2025-03-07T10:00", "2025-03-07T11:00");
  it.each([
    ["an end equal to the start", { endedAt: base.startedAt }],
    ["an end before the start", { endedAt: localIso("2025-03-07T09:00") }],
    ["an unreadable end", { endedAt: "mañana" }],
    ["an unreadable start", { startedAt: "ayer" }],
    ["a missing end", { endedAt: undefined as unknown as string }],
    ["a span longer than 400 days", { endedAt: localIso("2026-04-12T10:00") }],
  ])("a session with %s counts on no day", (_what, change) => {
    const broken = { ...base, ...change };
    expect(splitSessionByDay(broken)).toEqual([]);
    expect(dayTotals([broken]).size).toBe(0);
    expect(buildDayDetail([broken], [projectA], "2025-03-07").sessions).toEqual([]);
  });

  it("still cuts a span of exactly 400 days", () => {
    const long = sessionAt("2025-01-01T00:00", "2026-02-05T00:00");
    expect(splitSessionByDay(long)).toHaveLength(400);
  });
});

describe("dayTotals", () => {
  const sessions: Session[] = [
    sessionAt("2025-03-07T22:30", "2025-03-08T01:15", { projectId: "proj-a" }),
    sessionAt("2025-03-08T09:00", "2025-03-08T09:05", { projectId: "proj-b", type: "shortBreak" }),
    sessionAt("2025-03-08T10:00", "2025-03-08T10:10", {
      projectId: undefined as unknown as string,
    }),
  ];

  it("adds every session type, breaks included", () => {
    expect(Object.fromEntries(dayTotals(sessions))).toEqual({
      "2025-03-07": 5400,
      "2025-03-08": 4500 + 300 + 600,
    });
  });

  it.each([
    ["proj-a", { "2025-03-07": 5400, "2025-03-08": 4500 }],
    ["proj-b", { "2025-03-08": 300 }],
    ["proj-x", {}],
    ["", { "2025-03-07": 5400, "2025-03-08": 5400 }],
  ])("filtered by %j", (projectId, expected) => {
    expect(Object.fromEntries(dayTotals(sessions, projectId))).toEqual(expected);
  });

  it("passes over list elements that are not records", () => {
    const mixed = [null, 3, sessions[0]] as unknown as Session[];
    expect(dayTotals(mixed).get("2025-03-07")).toBe(5400);
  });
});

describe("heatLevel", () => {
  it.each([
    [0, undefined, 0],
    [-5, undefined, 0],
    [1, undefined, 1],
    [4319, undefined, 1],
    [4320, undefined, 2], // exactly 30 % of four hours
    [8639, undefined, 2],
    [8640, undefined, 3], // exactly 60 %
    [14399, undefined, 3],
    [14400, undefined, 4], // exactly the goal
    [50000, undefined, 4],
    [900, 3000, 2],
    [1800, 3000, 3],
  ])("%d seconds against goal %s is level %d", (seconds, goal, level) => {
    expect(heatLevel(seconds, goal)).toBe(level);
  });
});

describe("buildDayDetail", () => {
  const projects = [projectA, projectB];

  it("shares largest first in first-appearance order, entries by start", () => {
    const late = sessionAt("2025-03-08T18:00", "2025-03-08T19:00", { projectId: "proj-b" });
    const night = sessionAt("2025-03-07T22:30", "2025-03-08T01:15", { projectId: "proj-a" });
    const morning = sessionAt("2025-03-08T09:00", "2025-03-08T09:20", { projectId: "proj-a" });
    const other = sessionAt("2025-03-09T09:00", "2025-03-09T10:00", { projectId: "proj-a" });
    const detail = buildDayDetail([late, other, night, morning], projects, "2025-03-08");

    expect(detail.totalDurationSec).toBe(3600 + 4500 + 1200);
    expect(
      detail.sessions.map((entry) => [entry.session.id, entry.dayDurationSec, entry.isSplit]),
    ).toEqual([
      [night.id, 4500, true],
      [morning.id, 1200, false],
      [late.id, 3600, false],
    ]);
    expect(
      detail.byProject.map((share) => [share.projectName, share.projectColor, share.durationSec]),
    ).toEqual([
      ["Alfa", "#6366F1", 5700],
      ["Beta", "#F59E0B", 3600],
    ]);
    expect(detail.byProject[0].percentage).toBeCloseTo((5700 / 9300) * 100, 10);
  });

  it("equal shares keep their first-appearance order", () => {
    const b = sessionAt("2025-03-08T08:00", "2025-03-08T09:00", { projectId: "proj-b" });
    const a = sessionAt("2025-03-08T10:00", "2025-03-08T11:00", { projectId: "proj-a" });
    expect(
      buildDayDetail([b, a], projects, "2025-03-08").byProject.map((s) => s.projectId),
    ).toEqual(["proj-b", "proj-a"]);
  });

  it("names deleted projects and sessions without one 'Sin Proyecto', each its own share", () => {
    const gone = sessionAt("2025-03-08T08:00", "2025-03-08T09:00", { projectId: "proj-gone" });
    expect(buildDayDetail([gone], projects, "2025-03-08").byProject).toEqual([
      {
        projectId: "proj-gone",
        projectName: "Sin Proyecto",
        projectColor: "#8B5CF6",
        durationSec: 3600,
        percentage: 100,
      },
    ]);

    const other = sessionAt("2025-03-08T10:00", "2025-03-08T10:30", { projectId: "proj-old" });
    const none = sessionAt("2025-03-08T11:00", "2025-03-08T11:15") as Partial<Session>;
    delete none.projectId;
    const shares = buildDayDetail([gone, other, none as Session], projects, "2025-03-08").byProject;
    expect(shares.map((share) => [share.projectId, share.projectName, share.durationSec])).toEqual([
      ["proj-gone", "Sin Proyecto", 3600],
      ["proj-old", "Sin Proyecto", 1800],
      [undefined, "Sin Proyecto", 900],
    ]);
    expect("projectId" in shares[2]).toBe(false);
  });

  it("filters by project and gives an empty day for an unreadable key", () => {
    const a = sessionAt("2025-03-08T08:00", "2025-03-08T09:00", { projectId: "proj-a" });
    const b = sessionAt("2025-03-08T10:00", "2025-03-08T11:00", { projectId: "proj-b" });
    const detail = buildDayDetail([a, b], projects, "2025-03-08", "proj-b");
    expect(detail.sessions.map((entry) => entry.session.id)).toEqual([b.id]);
    expect(detail.byProject).toHaveLength(1);
    expect(buildDayDetail([a, b], projects, "2025-3-xx")).toEqual({
      dateKey: "2025-3-xx",
      totalDurationSec: 0,
      byProject: [],
      sessions: [],
    });
  });

  describe("in Madrid", () => {
    inZone("Europe/Madrid");

    it("holds the whole 25-hour autumn day", () => {
      const long = sessionAt("2025-10-25T22:00", "2025-10-27T01:00");
      expect(buildDayDetail([long], projects, "2025-10-26").totalDurationSec).toBe(90000);
    });
  });
});

describe("overlapsExistingSession", () => {
  const stored = [
    sessionAt("2025-03-08T09:00", "2025-03-08T10:00", { id: "s1" }),
    sessionAt("2025-03-08T12:00", "2025-03-08T12:05", {
      id: "s2",
      type: "shortBreak",
      projectId: "proj-z",
    }),
    { ...sessionAt("2025-03-08T14:00", "2025-03-08T15:00", { id: "s3" }), startedAt: "roto" },
  ];

  it.each([
    ["ends when a session starts", "08:00", "09:00", undefined, false],
    ["starts when a session ends", "10:00", "10:30", undefined, false],
    ["overlaps the start", "08:30", "09:01", undefined, true],
    ["lies inside", "09:10", "09:20", undefined, true],
    ["covers a break of another project", "11:00", "13:00", undefined, true],
    ["overlaps only the session left out", "09:10", "09:20", "s1", false],
    ["overlaps only a session with unreadable times", "14:10", "14:20", undefined, false],
  ])("an interval that %s", (_what, from, to, exclude, expected) => {
    const start = local(`2025-03-08T${from}`);
    const end = local(`2025-03-08T${to}`);
    expect(overlapsExistingSession(stored, start, end, exclude)).toBe(expected);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0s"],
    [45, "45s"],
    [59, "59s"],
    [60, "1m"],
    [1500, "25m"],
    [3600, "1h"],
    [3659, "1h"],
    [5400, "1h 30m"],
    [8100, "2h 15m"],
    [90000, "25h"],
    // Fractions are dropped before anything is printed.
    [59.6, "59s"],
    [0.4, "0s"],
    [3600.9, "1h"],
    [Number.NaN, "0s"],
  ])("%d seconds read %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});
