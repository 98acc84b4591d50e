import { describe, expect, it } from "vitest";
import {
  localIso,
  projectA,
  projectB,
  project,
  sessionFor,
  task,
} from "../calendar/calendarFixtures";
import { distractionCounts, focusAnalytics, ratingGroups } from "./focusAnalytics";
import type { Distraction, Session } from "../types";

const now = new Date("2025-03-12T12:00"); // a Wednesday; its week began on 10 March
const projects = [projectA, projectB];

function rated(startLocal: string, focusRating: number, fields: Partial<Session> = {}): Session {
  return sessionFor(startLocal, 1500, { focusRating, ...fields });
}

function noted(...entries: [string, Distraction["category"]][]): Distraction[] {
  return entries.map(([atLocal, category]) => ({
    at: atLocal.includes("T") ? localIso(atLocal) : atLocal,
    category,
  }));
}

describe("rated sessions", () => {
  it("four rated sessions are not enough, five are", () => {
    const four = ["08", "09", "10", "11"].map((hour) => rated(`2025-03-11T${hour}:00`, 4));
    expect(focusAnalytics(four, projects, [], now)).toMatchObject({
      ratedCount: 4,
      insufficientData: true,
    });
    const five = [...four, rated("2025-03-11T12:00", 2)];
    expect(focusAnalytics(five, projects, [], now)).toMatchObject({
      ratedCount: 5,
      insufficientData: false,
      averageRating: 18 / 5,
    });
  });

  it.each([
    ["0", 0],
    ["6", 6],
    ["2.5", 2.5],
    ["a text", "4" as unknown as number],
    ["a missing rating", undefined as unknown as number],
  ])("a rating of %s does not count", (_what, value) => {
    const session = rated("2025-03-11T08:00", value);
    expect(focusAnalytics([session], projects, [], now)).toMatchObject({
      ratedCount: 0,
      averageRating: null,
      byTimeBand: [],
      bestTimeBand: null,
      worstTimeBand: null,
    });
  });

  it("ratings of breaks are ignored", () => {
    const report = focusAnalytics(
      [rated("2025-03-11T08:00", 5, { type: "shortBreak" })],
      projects,
      [],
      now,
    );
    expect(report.ratedCount).toBe(0);
  });
});

describe("time bands", () => {
  it.each([
    ["00:00", "00–05 h"],
    ["05:59", "00–05 h"],
    ["06:00", "06–11 h"],
    ["11:59", "06–11 h"],
    ["12:00", "12–17 h"],
    ["17:59", "12–17 h"],
    ["18:00", "18–23 h"],
    ["23:59", "18–23 h"],
  ])("a start at %s falls into %s", (time, band) => {
    const report = focusAnalytics([rated(`2025-03-11T${time}`, 3)], projects, [], now);
    expect(report.byTimeBand).toEqual([{ label: band, average: 3, count: 1 }]);
  });

  it("one band only is both the best and the worst", () => {
    const report = focusAnalytics(
      [rated("2025-03-11T07:00", 4), rated("2025-03-11T09:00", 2)],
      projects,
      [],
      now,
    );
    expect(report.bestTimeBand).toEqual({ label: "06–11 h", average: 3, count: 2 });
    expect(report.worstTimeBand).toBe(report.bestTimeBand);
  });

  it("bands keep their first occurrence; equal averages keep that order when ranked", () => {
    const report = focusAnalytics(
      [
        rated("2025-03-11T19:00", 3),
        rated("2025-03-11T07:00", 5),
        rated("2025-03-11T13:00", 3),
        rated("2025-03-11T03:00", 1),
      ],
      projects,
      [],
      now,
    );
    expect(report.byTimeBand.map((group) => group.label)).toEqual([
      "18–23 h",
      "06–11 h",
      "12–17 h",
      "00–05 h",
    ]);
    expect(report.bestTimeBand?.label).toBe("06–11 h");
    expect(report.worstTimeBand?.label).toBe("00–05 h");
  });

  it("a session whose start or end cannot be read counts nowhere", () => {
    const report = focusAnalytics(
      [
        { ...rated("2025-03-11T07:00", 4), startedAt: "roto" },
        { ...rated("2025-03-11T08:00", 2), endedAt: "roto" },
      ],
      projects,
      [],
      now,
    );
    expect(report).toMatchObject({ ratedCount: 0, byTimeBand: [], byWeekday: [], byProject: [] });
    expect(report.weeklyTrend.every((week) => week.count === 0)).toBe(true);
  });
});

describe("groups by project, task and weekday", () => {
  it("projects by name, unknown ones and none as 'Sin proyecto'", () => {
    const noProject = rated("2025-03-11T10:00", 1) as Partial<Session>;
    delete noProject.projectId;
    const twin = project("proj-twin", "Alfa");
    const report = focusAnalytics(
      [
        rated("2025-03-11T08:00", 5, { projectId: "proj-b" }),
        rated("2025-03-11T09:00", 4, { projectId: "proj-gone" }),
        rated("2025-03-11T09:30", 3, { projectId: "proj-a" }),
        rated("2025-03-11T09:40", 5, { projectId: "proj-twin" }),
        noProject as Session,
      ],
      [...projects, twin],
      [],
      now,
    );
    expect(report.byProject).toEqual([
      { label: "Beta", average: 5, count: 1 },
      { label: "Sin proyecto", average: 2.5, count: 2 },
      { label: "Alfa", average: 4, count: 2 },
    ]);
  });

  it("tasks by title, unknown ones as 'Tarea eliminada', sessions without a task left out", () => {
    const tasks = [task("task-1", "Informe"), task("task-2", "Informe"), task("task-3", "Correo")];
    const report = focusAnalytics(
      [
        rated("2025-03-11T08:00", 4, { taskId: "task-3" }),
        rated("2025-03-11T09:00", 2, { taskId: "task-1" }),
        rated("2025-03-11T10:00", 4, { taskId: "task-2" }),
        rated("2025-03-11T11:00", 1, { taskId: "task-gone" }),
        rated("2025-03-11T12:00", 5),
      ],
      projects,
      tasks,
      now,
    );
    expect(report.byTask).toEqual([
      { label: "Correo", average: 4, count: 1 },
      { label: "Informe", average: 3, count: 2 },
      { label: "Tarea eliminada", average: 1, count: 1 },
    ]);
  });

  it("weekdays by the local start date, Spanish names", () => {
    const report = focusAnalytics(
      [
        rated("2025-03-16T23:30", 2), // Sunday night
        rated("2025-03-10T00:10", 4), // Monday just after midnight
        rated("2025-03-12T10:00", 5),
        rated("2025-03-15T10:00", 3),
      ],
      projects,
      [],
      now,
    );
    expect(report.byWeekday.map((group) => group.label)).toEqual([
      "domingo",
      "lunes",
      "miércoles",
      "sábado",
    ]);
  });

  it("ratingGroups walks the sessions in list order", () => {
    const groups = ratingGroups(
      [
        rated("2025-03-11T08:00", 2),
        rated("2025-03-11T09:00", 5),
        rated("2025-03-11T10:00", 3, { focusRating: 0 }),
      ],
      (session) => session.projectId,
    );
    expect(groups).toEqual([{ label: "proj-a", average: 3.5, count: 2 }]);
  });
});

describe("distractions", () => {
  it("by hour of the distraction, by project and by category", () => {
    const sessions = [
      sessionFor("2025-03-11T09:00", 3600, {
        projectId: "proj-b",
        distractions: noted(
          ["2025-03-11T09:10", "móvil"],
          ["2025-03-11T08:55", "ruido"],
          ["no es fecha", "móvil"],
        ),
      }),
      sessionFor("2025-03-11T10:00", 1500, {
        projectId: "proj-gone",
        distractions: noted(["2025-03-11T10:05", "ruido"], ["2025-03-11T08:15", "personas"]),
      }),
      // Distractions of breaks count nowhere.
      sessionFor("2025-03-11T11:00", 300, {
        type: "shortBreak",
        distractions: noted(["2025-03-11T11:01", "móvil"], ["2025-03-11T11:02", "móvil"]),
      }),
    ];
    const report = focusAnalytics(sessions, projects, [], now);
    expect(report.distractionsByHour).toEqual([
      { label: "08:00", count: 2 },
      { label: "09:00", count: 1 },
      { label: "10:00", count: 1 },
    ]);
    expect(report.distractionsByProject).toEqual([
      { label: "Beta", count: 2 },
      { label: "Sin proyecto", count: 2 },
    ]);
    // The unreadable time still counts by category; equal counts keep first occurrence.
    expect(report.distractionsByCategory).toEqual([
      { label: "móvil", count: 2 },
      { label: "ruido", count: 2 },
      { label: "personas", count: 1 },
    ]);
  });

  it("distractionCounts orders equal counts by label", () => {
    const session = sessionFor("2025-03-11T09:00", 3600, {
      distractions: noted(["2025-03-11T09:10", "otra"], ["2025-03-11T08:10", "otra"]),
    });
    expect(
      distractionCounts([session], (_s, at) => String(at.getHours()).padStart(2, "0")),
    ).toEqual([
      { label: "08", count: 1 },
      { label: "09", count: 1 },
    ]);
  });

  it("rating by number of distractions, empty buckets left out", () => {
    const one = noted(["2025-03-11T09:10", "otra"]);
    const two = noted(["2025-03-11T09:10", "otra"], ["2025-03-11T09:12", "ruido"]);
    const report = focusAnalytics(
      [
        rated("2025-03-11T08:00", 2, { distractions: two }),
        rated("2025-03-11T09:00", 5),
        rated("2025-03-11T10:00", 4, { distractions: [] }),
        rated("2025-03-11T11:00", 1, { distractions: [...two, ...one] }),
        sessionFor("2025-03-11T12:00", 1500, { distractions: one }),
      ],
      projects,
      [],
      now,
    );
    expect(report.ratingByDistractionCount).toEqual([
      { label: "0 distracciones", average: 4.5, count: 2 },
      { label: "2+ distracciones", average: 1.5, count: 2 },
    ]);
    const withOne = focusAnalytics(
      [rated("2025-03-11T08:00", 3, { distractions: one })],
      projects,
      [],
      now,
    );
    expect(withOne.ratingByDistractionCount).toEqual([
      { label: "1 distracciones", average: 3, count: 1 },
    ]);
  });
});

describe("weekly trend", () => {
  it("eight weeks from Monday to Monday, oldest first", () => {
    const report = focusAnalytics(
      [
        rated("2025-03-10T00:00", 5), // first instant of the current week
        rated("2025-03-09T23:59:59", 1), // last instant of the week before
        rated("2025-03-16T23:00", 3), // end of the current week
        rated("2025-01-19T10:00", 4), // before the oldest week
        rated("2025-01-20T10:00", 2), // the oldest week's Monday
      ],
      projects,
      [],
      now,
    );
    expect(report.weeklyTrend.map((week) => week.label)).toEqual([
      "20/01",
      "27/01",
      "03/02",
      "10/02",
      "17/02",
      "24/02",
      "03/03",
      "10/03",
    ]);
    expect(report.weeklyTrend.map((week) => [week.average, week.count])).toEqual([
      [2, 1],
      [0, 0],
      [0, 0],
      [0, 0],
      [0, 0],
      [0, 0],
      [1, 1],
      [4, 2],
    ]);
  });

  it("on a Monday the last week starts that day; on a Sunday six days back", () => {
    const monday = focusAnalytics([], projects, [], new Date("2025-03-31T00:30"));
    expect(monday.weeklyTrend.at(-1)?.label).toBe("31/03");
    const sunday = focusAnalytics([], projects, [], new Date("2025-03-30T23:30"));
    expect(sunday.weeklyTrend.at(-1)?.label).toBe("24/03");
    expect(sunday.weeklyTrend[0].label).toBe("03/02");
  });
});

describe("kept sums", () => {
  // The sums of a list are kept between reports; they must follow the list.
  it("follow a record replaced in the list, a rating changed in place and another week", () => {
    const sessions = [rated("2025-03-11T09:00", 2), rated("2025-03-11T10:00", 4)];
    expect(focusAnalytics(sessions, projects, [], now).averageRating).toBe(3);
    sessions[0] = rated("2025-03-11T09:00", 5);
    expect(focusAnalytics(sessions, projects, [], now).averageRating).toBe(4.5);
    sessions[1].focusRating = 1;
    expect(focusAnalytics(sessions, projects, [], now)).toMatchObject({
      averageRating: 3,
      byTimeBand: [{ label: "06–11 h", average: 3, count: 2 }],
    });
    const nextWeek = focusAnalytics(sessions, projects, [], new Date("2025-03-19T12:00"));
    expect(nextWeek.weeklyTrend.map((week) => week.count)).toEqual([0, 0, 0, 0, 0, 0, 2, 0]);
  });

  it("follow a distraction added in place to a session's list", () => {
    const sessions = [
      rated("2025-03-11T09:00", 4, { distractions: noted(["2025-03-11T09:10", "ruido"]) }),
    ];
    expect(focusAnalytics(sessions, projects, [], now).distractionsByCategory).toHaveLength(1);
    sessions[0].distractions!.push(...noted(["2025-03-11T09:20", "móvil"]));
    expect(focusAnalytics(sessions, projects, [], now).distractionsByCategory).toEqual([
      { label: "ruido", count: 1 },
      { label: "móvil", count: 1 },
    ]);
  });

  it("of a list with new sessions in front are those of the whole list", () => {
    // The store puts each finished session at the head of a new list.
    const first = [
      rated("2025-03-11T09:00", 2, {
        projectId: "proj-b",
        distractions: noted(["2025-03-11T09:10", "ruido"]),
      }),
      rated("2025-03-10T19:00", 4, {
        taskId: "t1",
        distractions: noted(["2025-03-10T19:05", "móvil"]),
      }),
    ];
    const before = focusAnalytics(first, projects, [], now);
    const next = [
      rated("2025-03-12T08:00", 5, { distractions: noted(["2025-03-12T08:01", "personas"]) }),
      ...first,
    ];
    const withBreak = [sessionFor("2025-03-12T09:00", 300, { type: "shortBreak" }), ...next];
    for (const list of [next, withBreak]) {
      expect(focusAnalytics(list, projects, [], now)).toEqual(
        focusAnalytics(structuredClone(list), projects, [], now),
      );
    }
    // Equal counts keep the order in which they first occur in the list.
    const report = focusAnalytics(next, projects, [], now);
    expect(report.distractionsByCategory.map((group) => group.label)).toEqual([
      "personas",
      "ruido",
      "móvil",
    ]);
    expect(report.byProject.map((group) => group.label)).toEqual(["Alfa", "Beta"]);
    expect(focusAnalytics(first, projects, [], now)).toEqual(before);
  });

  it("hand out groups that a caller may change without changing the next report", () => {
    const sessions = [
      rated("2025-03-11T09:00", 4, { distractions: noted(["2025-03-11T09:10", "ruido"]) }),
    ];
    const first = focusAnalytics(sessions, projects, [], now);
    first.distractionsByCategory[0].count = 99;
    first.byTimeBand[0].average = 0;
    const second = focusAnalytics(sessions, projects, [], now);
    expect(second.distractionsByCategory).toEqual([{ label: "ruido", count: 1 }]);
    expect(second.byTimeBand[0].average).toBe(4);
  });
});
