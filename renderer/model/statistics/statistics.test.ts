import { describe, expect, it } from "vitest";
import { localDate, toDateKey } from "../calendar/calendarDates";
import {
  inZone,
  localIso,
  projectA,
  projectB,
  sessionAt,
  sessionFor,
} from "../calendar/calendarFixtures";
import {
  dailySeries,
  hourlyHistogram,
  isWorkType,
  periodFigures,
  periodRange,
  periodSummary,
  projectDistribution,
  streakStats,
  type PeriodKind,
  type PeriodRange,
} from "./statistics";
import type { Session } from "../types";

const local = (text: string) => new Date(text);
const projects = [projectA, projectB];

/** Local wall-clock text of a date, to the millisecond. */
function stamp(date: Date): string {
  const time = [date.getHours(), date.getMinutes(), date.getSeconds()]
    .map((part) => String(part).padStart(2, "0"))
    .join(":");
  return `${toDateKey(date)}T${time}.${String(date.getMilliseconds()).padStart(3, "0")}`;
}

function stamps(range: PeriodRange): string[] {
  return [range.start, range.end, range.prevStart, range.prevEnd].map(stamp);
}

/** A range over whole local days, as a custom range from one key to another. */
function days(from: string, to: string): PeriodRange {
  return periodRange("custom", from, to);
}

describe("isWorkType", () => {
  it.each([
    ["pomodoro", true],
    ["stopwatch", true],
    ["countdown", true],
    ["shortBreak", false],
    ["longBreak", false],
    ["idle", false],
    [undefined, false],
  ])("%s → %s", (type, expected) => {
    expect(isWorkType(type)).toBe(expected);
  });
});

describe("periodRange", () => {
  const sunday = local("2026-03-15T10:00");
  const end = "23:59:59.999";
  it.each<[string, PeriodKind, Date, string[], string]>([
    [
      "today",
      "today",
      sunday,
      [
        "2026-03-15T00:00:00.000",
        `2026-03-15T${end}`,
        "2026-03-14T00:00:00.000",
        `2026-03-14T${end}`,
      ],
      "Hoy",
    ],
    [
      "the week on a Sunday",
      "week",
      sunday,
      [
        "2026-03-09T00:00:00.000",
        `2026-03-15T${end}`,
        "2026-03-02T00:00:00.000",
        `2026-03-08T${end}`,
      ],
      "Esta Semana",
    ],
    [
      "the week on a Monday",
      "week",
      local("2026-03-09T00:00"),
      [
        "2026-03-09T00:00:00.000",
        `2026-03-15T${end}`,
        "2026-03-02T00:00:00.000",
        `2026-03-08T${end}`,
      ],
      "Esta Semana",
    ],
    [
      "the week of the spring clock change",
      "week",
      local("2025-03-30T12:00"),
      [
        "2025-03-24T00:00:00.000",
        `2025-03-30T${end}`,
        "2025-03-17T00:00:00.000",
        `2025-03-23T${end}`,
      ],
      "Esta Semana",
    ],
    [
      "the month in January",
      "month",
      local("2026-01-20T08:00"),
      [
        "2026-01-01T00:00:00.000",
        `2026-01-31T${end}`,
        "2025-12-01T00:00:00.000",
        `2025-12-31T${end}`,
      ],
      "Mes de Enero",
    ],
    [
      "a leap February",
      "month",
      local("2024-02-10T08:00"),
      [
        "2024-02-01T00:00:00.000",
        `2024-02-29T${end}`,
        "2024-01-01T00:00:00.000",
        `2024-01-31T${end}`,
      ],
      "Mes de Febrero",
    ],
    [
      "the year",
      "year",
      sunday,
      [
        "2026-01-01T00:00:00.000",
        `2026-12-31T${end}`,
        "2025-01-01T00:00:00.000",
        `2025-12-31T${end}`,
      ],
      "Año 2026",
    ],
  ])("%s", (_what, kind, now, expected, label) => {
    const range = periodRange(kind, undefined, undefined, now);
    expect(stamps(range)).toEqual(expected);
    expect(range.label).toBe(label);
  });

  describe("custom ranges, over Madrid's clock changes", () => {
    inZone("Europe/Madrid");

    it.each<[string, string | undefined, string | undefined, string[]]>([
      [
        "May compared with the 31 days before",
        "2025-05-01T17:00",
        "2025-05-31T08:00",
        [
          "2025-05-01T00:00:00.000",
          `2025-05-31T${end}`,
          "2025-03-31T00:00:00.000",
          `2025-04-30T${end}`,
        ],
      ],
      [
        "date keys read as local dates",
        "2025-05-01",
        "2025-05-31",
        [
          "2025-05-01T00:00:00.000",
          `2025-05-31T${end}`,
          "2025-03-31T00:00:00.000",
          `2025-04-30T${end}`,
        ],
      ],
      [
        "no bounds: the last seven times 24 hours up to today",
        undefined,
        undefined,
        [
          "2026-03-08T00:00:00.000",
          `2026-03-15T${end}`,
          "2026-02-28T00:00:00.000",
          `2026-03-07T${end}`,
        ],
      ],
      [
        // A 23-hour day inside the range shortens it by an hour, which moves
        // the previous period's start off its midnight.
        "a range holding the spring clock change",
        "2025-03-30",
        "2025-04-05",
        [
          "2025-03-30T00:00:00.000",
          `2025-04-05T${end}`,
          "2025-03-23T01:00:00.000",
          `2025-03-29T${end}`,
        ],
      ],
    ])("custom: %s", (_what, from, to, expected) => {
      const range = periodRange("custom", from, to, sunday);
      expect(stamps(range)).toEqual(expected);
      expect(range.label).toBe("Rango personalizado");
    });
  });

  it("a custom bound that is not a date makes a range without any instant", () => {
    const range = periodRange("custom", "no es fecha", "2025-05-31", sunday);
    expect(
      [range.start, range.end, range.prevStart, range.prevEnd].every((d) =>
        Number.isNaN(d.getTime()),
      ),
    ).toBe(true);
    const sessions = [sessionAt("2025-05-10T09:00", "2025-05-10T10:00")];
    expect(periodSummary(sessions, projects, range)).toMatchObject({
      totalDurationSec: 0,
      workSessionCount: 0,
      hasPrevData: false,
    });
    expect(dailySeries(sessions, range)).toEqual([]);
    expect(projectDistribution(sessions, projects, range)).toEqual([]);
    expect(hourlyHistogram(sessions, range).peakHour).toBeNull();
  });
});

describe("periodSummary", () => {
  const week = periodRange("week", undefined, undefined, local("2025-03-12T12:00")); // 10 to 16 March

  it("with no sessions holds zeros and no comparison", () => {
    expect(periodSummary([], projects, week)).toEqual({
      totalDurationSec: 0,
      workSessionCount: 0,
      avgSessionDurationSec: 0,
      topProject: null,
      hasPrevData: false,
      diffPercent: null,
    });
  });

  it("counts a session with a damaged start or end nowhere", () => {
    const sessions: Session[] = [
      { ...sessionFor("2025-03-11T09:00", 1500), endedAt: "roto" },
      { ...sessionFor("2025-03-11T10:00", 1500), startedAt: "" },
    ];
    expect(periodSummary(sessions, projects, week)).toMatchObject({
      totalDurationSec: 0,
      workSessionCount: 0,
      avgSessionDurationSec: 0,
    });
  });

  it("counts work by slices and sessions by their start", () => {
    const sessions: Session[] = [
      sessionFor("2025-03-10T09:00", 1500),
      sessionFor("2025-03-11T09:00", 1500, { type: "stopwatch" }),
      sessionFor("2025-03-12T09:00", 1000, { type: "countdown" }),
      // A cancelled pomodoro of three minutes counts like any other.
      sessionFor("2025-03-12T11:00", 180, { note: "[Cancelado] " }),
      // Breaks change nothing.
      sessionFor("2025-03-12T09:30", 300, { type: "shortBreak" }),
      sessionFor("2025-03-12T10:30", 900, { type: "longBreak", projectId: "proj-b" }),
      // Began the Sunday before: its slice counts, the session does not.
      sessionAt("2025-03-09T23:30", "2025-03-10T00:45"),
      // Previous week.
      sessionFor("2025-03-05T09:00", 2000),
    ];
    const summary = periodSummary(sessions, projects, week);
    expect(summary.totalDurationSec).toBe(1500 + 1500 + 1000 + 180 + 2700);
    expect(summary.workSessionCount).toBe(4);
    expect(summary.avgSessionDurationSec).toBe(Math.round(6880 / 4));
    expect(summary.topProject).toEqual({ name: "Alfa", color: "#6366F1", durationSec: 6880 });
    expect(summary.hasPrevData).toBe(true);
    expect(summary.diffPercent).toBeCloseTo(((6880 - 3800) / 3800) * 100, 10);
  });

  it("splits 23:30 to 00:45 between the two days", () => {
    const session = sessionAt("2025-03-14T23:30", "2025-03-15T00:45");
    const today = periodRange("today", undefined, undefined, local("2025-03-15T12:00"));
    expect(periodSummary([session], projects, today)).toMatchObject({
      totalDurationSec: 2700,
      workSessionCount: 0,
      hasPrevData: true,
      diffPercent: 50,
    });
  });

  it.each([
    ["no previous work", [] as [string, number][], false, null],
    ["equal totals", [["2025-03-04T10:00", 1800]] as [string, number][], true, 0],
    ["half as much before", [["2025-03-04T10:00", 900]] as [string, number][], true, 100],
  ])("comparison with %s", (_what, before, hasPrev, diff) => {
    const sessions = [
      sessionFor("2025-03-11T10:00", 1800),
      ...before.map(([at, sec]) => sessionFor(at, sec)),
    ];
    const summary = periodSummary(sessions, projects, week);
    expect(summary.hasPrevData).toBe(hasPrev);
    expect(summary.diffPercent).toBe(diff);
  });

  it("a tie goes to the project met first; unknown projects read General", () => {
    const sessions = [
      sessionFor("2025-03-11T08:00", 1500, { projectId: "proj-gone" }),
      sessionFor("2025-03-11T10:00", 1500, { projectId: "proj-a" }),
    ];
    expect(periodSummary(sessions, projects, week).topProject).toEqual({
      name: "General",
      color: "#8B5CF6",
      durationSec: 1500,
    });
  });

  it("a custom range whose start is after its end holds nothing, before it neither", () => {
    const reversed = days("2025-03-16", "2025-03-10");
    const sessions = [sessionFor("2025-03-12T10:00", 1500), sessionFor("2025-03-18T10:00", 1500)];
    expect(periodSummary(sessions, projects, reversed)).toMatchObject({
      totalDurationSec: 0,
      workSessionCount: 0,
      hasPrevData: false,
    });
    expect(dailySeries(sessions, reversed)).toEqual([]);
  });

  it("a session spanning more than 400 days counts nowhere", () => {
    const damaged = sessionAt("2025-03-11T10:00", "2026-06-01T10:00", { durationSec: 1500 });
    const month = periodRange("month", undefined, undefined, local("2025-03-12T12:00"));
    expect(periodSummary([damaged], projects, month)).toMatchObject({
      totalDurationSec: 0,
      workSessionCount: 0,
    });
    expect(dailySeries([damaged], month).every((point) => point.durationSec === 0)).toBe(true);
    expect(hourlyHistogram([damaged], month).peakHour).toBeNull();
    expect(streakStats([damaged], 25, local("2025-03-12T12:00")).bestStreak).toBe(0);
  });
});

describe("dailySeries", () => {
  it.each<[string, PeriodRange, number, string, string]>([
    [
      "today",
      periodRange("today", undefined, undefined, local("2025-01-05T09:00")),
      1,
      "5 Ene",
      "5 Ene",
    ],
    [
      "a week",
      periodRange("week", undefined, undefined, local("2025-09-03T09:00")),
      7,
      "1 Sep",
      "7 Sep",
    ],
    [
      "the spring week",
      periodRange("week", undefined, undefined, local("2025-03-27T09:00")),
      7,
      "24 Mar",
      "30 Mar",
    ],
    [
      "the autumn week",
      periodRange("week", undefined, undefined, local("2025-10-22T09:00")),
      7,
      "20 Oct",
      "26 Oct",
    ],
    [
      "February 2025",
      periodRange("month", undefined, undefined, local("2025-02-10T09:00")),
      28,
      "1 Feb",
      "28 Feb",
    ],
    [
      "February 2024",
      periodRange("month", undefined, undefined, local("2024-02-10T09:00")),
      29,
      "1 Feb",
      "29 Feb",
    ],
    [
      "the year 2025",
      periodRange("year", undefined, undefined, local("2025-06-10T09:00")),
      365,
      "1 Ene",
      "31 Dic",
    ],
    [
      "the year 2024",
      periodRange("year", undefined, undefined, local("2024-06-10T09:00")),
      366,
      "1 Ene",
      "31 Dic",
    ],
    ["500 days, cut at 367", days("2024-01-01", "2025-05-14"), 367, "1 Ene", "1 Ene"],
  ])("%s", (_what, range, count, first, last) => {
    const points = dailySeries([], range);
    expect(points).toHaveLength(count);
    expect(points[0].label).toBe(first);
    expect(points[points.length - 1].label).toBe(last);
    expect(points.every((point) => point.durationSec === 0 && point.hours === 0)).toBe(true);
  });

  it("sums the work slices per day, in hours to two decimals", () => {
    const sessions = [
      sessionAt("2025-03-14T23:30", "2025-03-15T00:45"),
      sessionFor("2025-03-16T09:00", 5430),
      sessionFor("2025-03-16T12:00", 600, { type: "shortBreak" }),
    ];
    expect(dailySeries(sessions, days("2025-03-14", "2025-03-16"))).toEqual([
      { label: "14 Mar", hours: 0.5, durationSec: 1800 },
      { label: "15 Mar", hours: 0.75, durationSec: 2700 },
      { label: "16 Mar", hours: 1.51, durationSec: 5430 },
    ]);
  });
});

describe("projectDistribution", () => {
  const range = days("2025-03-10", "2025-03-16");

  it("shares to one decimal, largest first, ties in first-occurrence order", () => {
    const noProject = sessionFor("2025-03-12T08:00", 600) as Partial<Session>;
    delete noProject.projectId;
    const sessions = [
      sessionFor("2025-03-11T08:00", 1200, { projectId: "proj-b" }),
      sessionFor("2025-03-11T10:00", 2400, { projectId: "proj-a" }),
      sessionFor("2025-03-11T12:00", 1200, { projectId: "proj-gone" }),
      noProject as Session,
      sessionFor("2025-03-11T13:00", 900, { projectId: "proj-b", type: "shortBreak" }),
      sessionFor("2025-03-20T08:00", 1200, { projectId: "proj-b" }),
    ];
    const totals = projectDistribution(sessions, projects, range);
    expect(totals).toEqual([
      { id: "proj-a", name: "Alfa", color: "#6366F1", durationSec: 2400, percentage: 44.4 },
      { id: "proj-b", name: "Beta", color: "#F59E0B", durationSec: 1200, percentage: 22.2 },
      { id: "proj-gone", name: "General", color: "#8B5CF6", durationSec: 1200, percentage: 22.2 },
      { name: "General", color: "#8B5CF6", durationSec: 600, percentage: 11.1 },
    ]);
    expect("id" in totals[3]).toBe(false);
  });

  it("orders equal sums by the list, not by the sessions' start times", () => {
    // The list holds the later session first, as an import or a hand edit may leave it.
    const sessions = [
      sessionFor("2025-03-14T08:00", 1200, { projectId: "proj-b" }),
      sessionFor("2025-03-15T08:00", 300, { projectId: "proj-gone" }),
      sessionFor("2025-03-11T08:00", 1200, { projectId: "proj-a" }),
      sessionFor("2025-03-10T08:00", 300, { projectId: "proj-gone" }),
    ];
    expect(projectDistribution(sessions, projects, range).map((total) => total.id)).toEqual([
      "proj-b",
      "proj-a",
      "proj-gone",
    ]);
    expect(periodSummary(sessions, projects, range).topProject).toMatchObject({ name: "Beta" });
  });

  describe("keeps the list's order of first occurrence for equal sums", () => {
    /** A session of 20 minutes on the 11th with the given project id, or none. */
    const tied = (hour: string, projectId: unknown): Session => {
      const session = sessionFor(`2025-03-11T${hour}`, 1200) as Partial<Session>;
      if (projectId === "absent") delete session.projectId;
      else (session as Record<string, unknown>).projectId = projectId;
      return session as Session;
    };
    const idOf = (total: { id?: string }) => ("id" in total ? total.id : "none");
    it.each<[string, [string, unknown][], string[]]>([
      [
        "a deleted project, then none, then p2",
        [
          ["08:00", "proj-gone"],
          ["09:00", "absent"],
          ["10:00", "proj-b"],
        ],
        ["proj-gone", "none", "proj-b"],
      ],
      [
        "none first, then known projects",
        [
          ["08:00", "absent"],
          ["09:00", "proj-b"],
          ["10:00", "proj-a"],
        ],
        ["none", "proj-b", "proj-a"],
      ],
      [
        "none last",
        [
          ["08:00", "proj-b"],
          ["09:00", "proj-gone"],
          ["10:00", "absent"],
        ],
        ["proj-b", "proj-gone", "none"],
      ],
      // An id that is not text counts as no project, as a missing one does.
      [
        "a null id between known ones",
        [
          ["08:00", "proj-a"],
          ["09:00", null],
          ["10:00", "proj-gone"],
        ],
        ["proj-a", "none", "proj-gone"],
      ],
      [
        "a number id first",
        [
          ["08:00", 7],
          ["09:00", "proj-b"],
        ],
        ["none", "proj-b"],
      ],
      [
        "later in the day first in the list",
        [
          ["12:00", "proj-b"],
          ["08:00", "absent"],
          ["10:00", "proj-gone"],
        ],
        ["proj-b", "none", "proj-gone"],
      ],
    ])("%s", (_name, sessions, expected) => {
      const list = sessions.map(([hour, projectId]) => tied(hour, projectId));
      expect(projectDistribution(list, projects, range).map(idOf)).toEqual(expected);
    });
  });

  it("is empty without work in the period", () => {
    expect(projectDistribution([sessionFor("2025-03-20T08:00", 1200)], projects, range)).toEqual(
      [],
    );
  });
});

describe("hourlyHistogram", () => {
  const range = days("2025-03-01", "2025-03-31");
  const nonZero = (sessions: Session[]) =>
    Object.fromEntries(
      hourlyHistogram(sessions, range)
        .data.filter((bucket) => bucket.durationSec !== 0)
        .map((bucket) => [bucket.hour, bucket.durationSec]),
    );

  it.each<[string, Session, Record<number, number>]>([
    [
      "09:10 to 12:40 skips the hours between",
      sessionAt("2025-03-10T09:10", "2025-03-10T12:40"),
      { 9: 3000, 12: 9600 },
    ],
    ["23:30 to 00:45", sessionAt("2025-03-10T23:30", "2025-03-11T00:45"), { 0: 2700, 23: 1800 }],
    ["within one hour", sessionAt("2025-03-10T10:05", "2025-03-10T10:50"), { 10: 2700 }],
    [
      "paused: less recorded time than the first part",
      sessionAt("2025-03-10T09:10", "2025-03-10T12:40", { durationSec: 1000 }),
      { 9: 1000 },
    ],
    [
      "ending in the same hour of a later day",
      sessionAt("2025-03-10T09:10", "2025-03-11T09:20", { durationSec: 600 }),
      { 9: 600 },
    ],
    [
      "an end that is not a date counts nowhere",
      { ...sessionAt("2025-03-10T09:10", "2025-03-10T12:40"), endedAt: "roto" },
      {},
    ],
    ["a break", sessionAt("2025-03-10T09:10", "2025-03-10T09:20", { type: "longBreak" }), {}],
    ["a start outside the period", sessionAt("2025-02-28T23:30", "2025-03-01T00:30"), {}],
  ])("%s", (_what, session, expected) => {
    expect(nonZero([session])).toEqual(expected);
  });

  it("has 24 labelled buckets and never a stray key", () => {
    const profile = hourlyHistogram(
      [{ ...sessionAt("2025-03-10T09:10", "2025-03-10T12:40"), endedAt: "roto" }],
      range,
    );
    expect(profile.data).toHaveLength(24);
    expect(Object.keys(profile.data).length).toBe(24);
    expect(profile.data.map((bucket) => bucket.hour)).toEqual([...Array(24).keys()]);
    expect(profile.data[9]).toEqual({ hour: 9, hourLabel: "09:00", durationSec: 0, hours: 0 });
    expect(profile.data.every((bucket) => Number.isFinite(bucket.durationSec))).toBe(true);
  });

  it("peak is the earliest of the greatest hours, null without work", () => {
    const sessions = [sessionFor("2025-03-10T15:00", 1200), sessionFor("2025-03-10T08:00", 1200)];
    expect(hourlyHistogram(sessions, range).peakHour?.hour).toBe(8);
    expect(hourlyHistogram([], range).peakHour).toBeNull();
    expect(hourlyHistogram([], range).data.every((bucket) => bucket.durationSec === 0)).toBe(true);
  });
});

describe("streakStats", () => {
  const now = local("2025-03-15T18:00");
  const workOn = (entries: [string, number][]) =>
    entries.map(([day, seconds]) => sessionFor(`${day}T09:00`, seconds));

  it.each<[string, [string, number][], number, number]>([
    ["nothing", [], 0, 0],
    ["24 m 59 s yesterday does not reach 25 m", [["2025-03-14", 1499]], 0, 0],
    ["exactly 25 m yesterday does", [["2025-03-14", 1500]], 1, 1],
    [
      "today below the minimum keeps yesterday's run",
      [
        ["2025-03-13", 1500],
        ["2025-03-14", 1500],
        ["2025-03-15", 600],
      ],
      2,
      2,
    ],
    [
      "today reaching it adds one",
      [
        ["2025-03-13", 1500],
        ["2025-03-14", 1500],
        ["2025-03-15", 1500],
      ],
      3,
      3,
    ],
    [
      "a longer run in the past is the best",
      [
        ["2025-03-01", 1500],
        ["2025-03-02", 1600],
        ["2025-03-03", 1500],
        ["2025-03-04", 3000],
        ["2025-03-05", 100],
        ["2025-03-14", 1500],
      ],
      1,
      4,
    ],
    [
      "a gap yesterday ends the current run",
      [
        ["2025-03-12", 1500],
        ["2025-03-13", 1500],
      ],
      0,
      2,
    ],
  ])("%s", (_what, entries, current, best) => {
    expect(streakStats(workOn(entries), 25, now)).toEqual({
      currentStreak: current,
      bestStreak: best,
    });
  });

  it("splits work past midnight between the days", () => {
    // 20 minutes on the 13th, 30 on the 14th.
    const night = sessionAt("2025-03-13T23:40", "2025-03-14T00:30");
    expect(streakStats([night], 25, now)).toEqual({ currentStreak: 1, bestStreak: 1 });
    expect(streakStats([night], 20, now)).toEqual({ currentStreak: 2, bestStreak: 2 });
  });

  it("runs over the clock changes", () => {
    const spring = workOn([
      ["2025-03-29", 1500],
      ["2025-03-30", 1500],
      ["2025-03-31", 1500],
    ]);
    expect(streakStats(spring, 25, local("2025-03-31T20:00")).currentStreak).toBe(3);
    const autumn = workOn([
      ["2025-10-25", 1500],
      ["2025-10-26", 1500],
      ["2025-10-27", 1500],
    ]);
    expect(streakStats(autumn, 25, local("2025-10-28T08:00"))).toEqual({
      currentStreak: 3,
      bestStreak: 3,
    });
  });

  it("breaks count for nothing; a minimum of 0 reads as 25", () => {
    const breaks = workOn([["2025-03-14", 3600]]).map((s) => ({
      ...s,
      type: "longBreak" as const,
    }));
    expect(streakStats(breaks, 25, now)).toEqual({ currentStreak: 0, bestStreak: 0 });
    const short = workOn([["2025-03-14", 1200]]);
    expect(streakStats(short, 0, now)).toEqual({ currentStreak: 0, bestStreak: 0 });
    expect(streakStats(short, 20, now)).toEqual({ currentStreak: 1, bestStreak: 1 });
  });

  it("a stray record decades back does not change the figures", () => {
    const sessions = [
      {
        ...sessionFor("2025-03-14T09:00", 1500),
        startedAt: localIso("1970-01-02T09:00"),
        endedAt: localIso("1970-01-02T09:25"),
      },
      ...workOn([
        ["2025-03-13", 1500],
        ["2025-03-14", 1500],
      ]),
    ];
    expect(streakStats(sessions, 25, now)).toEqual({ currentStreak: 2, bestStreak: 2 });
  });
});

describe("figures halfway between two decimals", () => {
  const range = days("2025-03-10", "2025-03-16");

  it("round up in the daily series, the hour buckets and the project shares", () => {
    const series = dailySeries(
      [sessionFor("2025-03-10T09:00", 2070), sessionFor("2025-03-11T09:00", 3654)],
      range,
    );
    expect(series.slice(0, 2).map((point) => point.hours)).toEqual([0.58, 1.02]);
    expect(hourlyHistogram([sessionFor("2025-03-10T09:00", 2070)], range).data[9].hours).toBe(0.58);
    const shares = projectDistribution(
      [
        sessionFor("2025-03-10T09:00", 570, { projectId: "proj-a" }),
        sessionFor("2025-03-10T11:00", 230, { projectId: "proj-b" }),
      ],
      projects,
      range,
    );
    expect(shares.map((share) => share.percentage)).toEqual([71.3, 28.8]);
  });
});

describe("period ends", () => {
  const nextDayStart = (date: Date) =>
    localDate(date.getFullYear(), date.getMonth(), date.getDate() + 1).getTime();

  // The days around the clock changes of Madrid and of Santiago de Chile,
  // where the clock goes back at midnight on 5 April 2025 and forward at
  // midnight on 6 September 2025; whichever zone runs the cases.
  it.each(["2025-04-05", "2025-04-06", "2025-09-06", "2025-09-07", "2025-10-26", "2025-03-31"])(
    "every period around %s ends just before the next day starts",
    (key) => {
      const now = new Date(`${key}T12:00`);
      const kinds: PeriodKind[] = ["today", "week", "month", "year"];
      for (const range of [
        ...kinds.map((kind) => periodRange(kind, undefined, undefined, now)),
        periodRange("custom", "2025-01-01", key, now),
      ]) {
        expect(range.end.getTime() + 1).toBe(nextDayStart(range.end));
        expect(range.prevEnd.getTime() + 1).toBe(range.start.getTime());
        expect(range.prevEnd.getTime() + 1).toBe(nextDayStart(range.prevEnd));
      }
    },
  );

  describe("in Santiago de Chile", () => {
    inZone("America/Santiago");

    it("counts a session in the hour that 5 April 2025 repeats on that day", () => {
      const midnight = localDate(2025, 3, 6).getTime();
      const session = sessionFor("2025-04-05T09:00", 1200, {
        startedAt: new Date(midnight - 30 * 60_000).toISOString(),
        endedAt: new Date(midnight - 10 * 60_000).toISOString(),
      });
      // It starts after the first reading of 23:59:59.999 on that day.
      expect(Date.parse(session.startedAt)).toBeGreaterThan(
        localDate(2025, 3, 5, 23, 59, 59, 999).getTime(),
      );
      const now = localDate(2025, 3, 5, 12);
      const today = periodRange("today", undefined, undefined, now);
      expect(periodSummary([session], projects, today)).toMatchObject({
        totalDurationSec: 1200,
        workSessionCount: 1,
      });
      expect(hourlyHistogram([session], today).data[23].durationSec).toBe(1200);
      const custom = periodRange("custom", "2025-04-01", "2025-04-05", now);
      expect(periodSummary([session], projects, custom).totalDurationSec).toBe(1200);
      expect(dailySeries([session], custom).at(-1)).toMatchObject({
        label: "5 Abr",
        durationSec: 1200,
      });
      const month = periodRange("month", undefined, undefined, now);
      expect(projectDistribution([session], projects, month)[0].durationSec).toBe(1200);
    });
  });
});

describe("the kept work index", () => {
  it("follows a type, a project or a time changed in place on the same list", () => {
    const week = days("2025-03-10", "2025-03-16");
    const sessions = [sessionFor("2025-03-11T09:00", 1200), sessionFor("2025-03-12T09:00", 600)];
    expect(periodSummary(sessions, projects, week).totalDurationSec).toBe(1800);
    sessions[1].type = "shortBreak";
    expect(periodSummary(sessions, projects, week).totalDurationSec).toBe(1200);
    sessions[0].projectId = "proj-b";
    expect(projectDistribution(sessions, projects, week)).toMatchObject([{ name: "Beta" }]);
    const moved = sessionFor("2025-03-20T09:00", 1200);
    sessions[0].startedAt = moved.startedAt;
    sessions[0].endedAt = moved.endedAt;
    expect(periodSummary(sessions, projects, week).totalDurationSec).toBe(0);
  });
});

describe("the work index of a list with new sessions in front", () => {
  // The store adds a finished session at the head of a new list; the index
  // of the new list starts from the last one. Its figures must be those of
  // the same records indexed from scratch (copies are records never seen).
  const week = days("2025-03-10", "2025-03-16");
  const figuresOf = (sessions: Session[]) => ({
    week: periodFigures(sessions, projects, week),
    streak: streakStats(sessions, 10, local("2025-03-14T12:00")),
  });
  const fresh = (sessions: Session[]) => figuresOf(structuredClone(sessions));

  it("gives the figures of the whole list, and leaves the last list's figures alone", () => {
    const first = [
      sessionFor("2025-03-12T10:00", 900, { projectId: "proj-b" }),
      sessionFor("2025-03-12T09:00", 600),
    ];
    const before = figuresOf(first);
    // Alfa now ties with Beta on the same day and comes first in the list.
    const tied = [sessionFor("2025-03-12T11:00", 300), ...first];
    // A break changes no figure; a session past midnight brings a new day.
    const withBreak = [sessionFor("2025-03-12T12:00", 300, { type: "shortBreak" }), ...tied];
    const newDay = [sessionFor("2025-03-13T23:30", 3600, { projectId: "proj-b" }), ...withBreak];
    const twoAtOnce = [
      sessionFor("2025-03-15T09:00", 600),
      sessionFor("2025-03-15T08:00", 60),
      ...newDay,
    ];
    for (const list of [tied, withBreak, newDay, twoAtOnce])
      expect(figuresOf(list)).toEqual(fresh(list));
    expect(figuresOf(tied).week.distribution.map((total) => total.name)).toEqual(["Alfa", "Beta"]);
    expect(figuresOf(tied).week.summary.topProject?.name).toBe("Alfa");
    expect(figuresOf(newDay).week.daily.map((point) => point.durationSec)).toEqual([
      0, 0, 1800, 1800, 1800, 0, 0,
    ]);
    expect(figuresOf(first)).toEqual(before);
  });

  it("is built anew when an earlier record changed in place as the new one came", () => {
    const first = [sessionFor("2025-03-12T09:00", 600), sessionFor("2025-03-11T09:00", 600)];
    figuresOf(first);
    first[1].type = "shortBreak";
    const next = [sessionFor("2025-03-13T09:00", 600), ...first];
    expect(figuresOf(next)).toEqual(fresh(next));
    expect(figuresOf(next).week.summary.totalDurationSec).toBe(1200);
  });
});
