// A list the store made from another (a session added, edited or deleted)
// gets the figures kept for the other with the change applied. Those
// figures must be exactly the ones of the same records read from scratch
// (copies are records never seen, with no change recorded), on days cut at
// midnight and on the days the clock changes, with elements that are not
// sessions among the records.
import { describe, expect, it } from "vitest";
import {
  localIso,
  projectA,
  projectB,
  sessionAt,
  sessionFor,
  task,
} from "../calendar/calendarFixtures";
import { withFirst, withReplaced, without } from "../listChanges";
import { hasId, withoutTaskReference } from "../records";
import type { Distraction, Session } from "../types";
import { todayWorkSeconds } from "./dailyGoal";
import { focusAnalytics } from "./focusAnalytics";
import { periodFigures, periodRange, streakStats, workIndexOf } from "./statistics";
import { taskSessionTotals, taskSessionTotalsOf } from "./taskEstimation";

const projects = [projectA, projectB];
const tasks = [task("t1", "Informe"), task("t2", "Revisión")];
const local = (text: string) => new Date(text);

// The clock changes: Madrid on 30 March and 26 October, Santiago de Chile
// at midnight on 6 April and 7 September (the tests run in both zones).
const dayKeys = [
  "2025-03-29",
  "2025-03-30",
  "2025-03-31",
  "2025-04-02",
  "2025-04-05",
  "2025-04-06",
  "2025-09-06",
  "2025-09-07",
  "2025-10-26",
];

const notes = (...entries: [string, Distraction["category"]][]) =>
  entries.map(([at, category], number) => ({ id: `d${number}`, at: localIso(at), category }));

function history(): unknown[] {
  return [
    sessionFor("2025-03-31T09:00", 1200, { id: "lunes", focusRating: 3 }),
    sessionAt("2025-03-29T23:30", "2025-03-30T00:45", {
      id: "medianoche",
      projectId: "proj-b",
      focusRating: 4,
      taskId: "t1",
      distractions: notes(["2025-03-29T23:40", "ruido"]),
    }),
    null,
    sessionAt("2025-03-30T01:30", "2025-03-30T03:30", { id: "cambio-madrid", focusRating: 2 }),
    sessionFor("2025-03-30T10:00", 300, { id: "descanso", type: "shortBreak" }),
    42,
    sessionFor("2025-03-30T11:00", 1500, {
      id: "mañana",
      projectId: "proj-b",
      focusRating: 5,
      taskId: "t1",
      distractions: notes(["2025-03-30T11:05", "móvil"], ["2025-03-30T11:10", "ruido"]),
    }),
    "texto",
    { id: "rota", type: "pomodoro", startedAt: 5, endedAt: "ayer", durationSec: "mucho" },
    { id: "sin-fin", type: "pomodoro", startedAt: "2025-03-30T12:00:00.000Z", focusRating: 5 },
    sessionAt("2024-01-01T00:00", "2025-03-30T12:00", { id: "larguísima" }),
    sessionAt("2025-04-05T23:20", "2025-04-06T00:40", { id: "cambio-santiago", taskId: "t2" }),
    sessionAt("2025-09-06T23:00", "2025-09-07T01:30", { id: "septiembre", projectId: "proj-b" }),
    sessionAt("2025-10-26T01:30", "2025-10-26T03:30", { id: "octubre", focusRating: 1 }),
    // One day where the projects tie once the first of them is gone.
    sessionFor("2025-04-03T12:00", 600, { id: "beta-primera", projectId: "proj-b" }),
    sessionFor("2025-04-03T10:00", 600, { id: "alfa" }),
    sessionFor("2025-04-03T09:00", 600, { id: "beta-segunda", projectId: "proj-b" }),
  ];
}

function figuresOf(list: unknown[]) {
  const sessions = list as Session[];
  return {
    spring: periodFigures(sessions, projects, periodRange("custom", "2025-03-24", "2025-04-13")),
    tie: periodFigures(sessions, projects, periodRange("custom", "2025-04-03", "2025-04-03")),
    year: periodFigures(sessions, projects, periodRange("custom", "2025-01-01", "2025-12-31")),
    streak: streakStats(sessions, 10, local("2025-03-31T12:00")),
    focus: focusAnalytics(sessions, projects, tasks, local("2025-04-07T12:00")),
    goal: dayKeys.map((key) => todayWorkSeconds(sessions, key)),
    // Read by task, so compared without the map's order.
    tasks: [...taskSessionTotalsOf(sessions)].sort(([a], [b]) => a.localeCompare(b)),
  };
}

const byId = (id: string) => (element: unknown) => hasId(element, id);
const moved = (start: string, end: string) => (element: unknown) =>
  ({ ...(element as Session), startedAt: localIso(start), endedAt: localIso(end) }) as Session;
const withFields = (fields: Record<string, unknown>) => (element: unknown) =>
  ({ ...(element as Session), ...fields }) as Session;

type Change = (list: unknown[]) => unknown[];
const changes: [string, Change][] = [
  ["a new session in front", (list) => withFirst(list, sessionFor("2025-03-30T12:00", 900))],
  [
    "a new session across a night with a clock change",
    (list) =>
      withFirst(list, sessionAt("2025-04-05T22:00", "2025-04-06T01:00", { projectId: "proj-b" })),
  ],
  [
    "a session moved to another day",
    (list) => withReplaced(list, byId("mañana"), moved("2025-04-02T09:00", "2025-04-02T09:25")),
  ],
  [
    "the first session of a day given another project",
    (list) => withReplaced(list, byId("medianoche"), withFields({ projectId: "proj-a" })),
  ],
  [
    "a session turned into a break",
    (list) => withReplaced(list, byId("cambio-madrid"), withFields({ type: "longBreak" })),
  ],
  [
    "a break turned into work",
    (list) => withReplaced(list, byId("descanso"), withFields({ type: "pomodoro" })),
  ],
  [
    "a rating and a task changed",
    (list) => withReplaced(list, byId("lunes"), withFields({ focusRating: 5, taskId: "t2" })),
  ],
  [
    "a damaged record mended",
    (list) => withReplaced(list, byId("rota"), moved("2025-03-30T13:00", "2025-03-30T13:25")),
  ],
  [
    "a session's times damaged",
    (list) => withReplaced(list, byId("cambio-santiago"), withFields({ endedAt: "nunca" })),
  ],
  ["the first session of a day deleted", (list) => without(list, byId("medianoche"))],
  [
    "the first of a project's sessions on a day deleted",
    (list) => without(list, byId("beta-primera")),
  ],
  [
    "the first of a project's sessions on a day given another project",
    (list) => withReplaced(list, byId("beta-primera"), withFields({ projectId: undefined })),
  ],
  ["the only session of a day deleted", (list) => without(list, byId("lunes"))],
  ["a session on the clock change deleted", (list) => without(list, byId("octubre"))],
  ["an element that is not a record deleted", (list) => without(list, (element) => element === 42)],
  ["an overlong record deleted", (list) => without(list, byId("larguísima"))],
  [
    "a task left out of its sessions",
    (list) =>
      withReplaced(
        list,
        (element) => withoutTaskReference(element, "t1") !== element,
        (element) => withoutTaskReference(element, "t1"),
      ),
  ],
  [
    "a rated session with a task of its own in front",
    (list) =>
      withFirst(
        list,
        sessionFor("2025-04-07T07:00", 1500, {
          projectId: "proj-b",
          focusRating: 2,
          taskId: "t2",
          distractions: notes(["2025-04-07T07:10", "personas"]),
        }),
      ),
  ],
  [
    "a distraction added to a session",
    (list) =>
      withReplaced(list, byId("mañana"), (element) => {
        const session = element as Session;
        return {
          ...session,
          distractions: [
            ...(session.distractions ?? []),
            ...notes(["2025-03-30T11:20", "personas"]),
          ],
        };
      }),
  ],
  [
    "distractions that are not records, without a category or without a time",
    (list) =>
      withReplaced(
        list,
        byId("lunes"),
        withFields({
          distractions: [null, { at: "nunca" }, { category: 5, at: localIso("2025-03-31T09:05") }],
        }),
      ),
  ],
  [
    "a rating taken away",
    (list) => withReplaced(list, byId("lunes"), withFields({ focusRating: undefined })),
  ],
  [
    "a rating that cannot be read",
    (list) => withReplaced(list, byId("mañana"), withFields({ focusRating: "5" })),
  ],
  [
    "a rated session moved to another time band and weekday",
    (list) => withReplaced(list, byId("octubre"), moved("2025-04-04T19:00", "2025-04-04T19:30")),
  ],
  [
    "three changes, none of the lists between them read",
    (list) => {
      const edited = withReplaced(
        list,
        byId("medianoche"),
        withFields({ focusRating: 1, taskId: "t2" }),
      );
      const deleted = without(edited, byId("mañana"));
      return withFirst(deleted, sessionFor("2025-04-06T10:00", 900, { focusRating: 3 }));
    },
  ],
  [
    "the first session of several keys deleted, their next sessions far apart",
    (list) => {
      // The deleted one was first for its project, weekday, band and number
      // of distractions; the next of each stands at a different place.
      const grown = withFirst(
        withFirst(list, sessionFor("2025-04-01T09:00", 600, { focusRating: 5 })),
        sessionFor("2025-04-01T20:00", 600, { projectId: "proj-b", focusRating: 2 }),
      );
      figuresOf(grown);
      return without(grown, (element) => element === grown[0]);
    },
  ],
  [
    "a deletion, then an edit and a deletion further down the list",
    (list) => {
      const deleted = without(list, byId("medianoche"));
      figuresOf(deleted);
      const edited = withReplaced(deleted, byId("octubre"), withFields({ type: "shortBreak" }));
      figuresOf(edited);
      return without(edited, byId("alfa"));
    },
  ],
  [
    "several changes in a row",
    (list) => {
      const added = withFirst(list, sessionFor("2025-03-30T23:50", 1200, { focusRating: 4 }));
      const edited = withReplaced(added, byId("mañana"), withFields({ projectId: "proj-a" }));
      const deleted = without(edited, byId("cambio-madrid"));
      figuresOf(added);
      figuresOf(edited);
      return withFirst(deleted, sessionFor("2025-03-31T10:00", 600, { projectId: "proj-b" }));
    },
  ],
];

describe("figures of a list made from another by a change", () => {
  it.each(changes)("%s: the same as read from scratch", (_label, change) => {
    const base = history();
    const before = figuresOf(base);
    const next = change(base);
    expect(figuresOf(next)).toEqual(figuresOf(structuredClone(next)));
    // The list the change was made from keeps its own figures.
    expect(figuresOf(base)).toEqual(before);
  });

  it.each(changes)("%s: reuses the days the change did not touch", (_label, change) => {
    const base = history();
    figuresOf(base);
    // September is not touched by any change: its day sums are the base's own.
    const september = local("2025-09-06T00:00").getTime();
    const kept = workIndexOf(base as Session[]).byDay.get(september);
    const next = change(base) as Session[];
    expect(workIndexOf(next).byDay.get(september)).toBe(kept);
  });

  it("keeps each of two lists made from one list right, whichever is asked for last", () => {
    const base = history();
    figuresOf(base);
    const grown = withFirst(base, sessionFor("2025-03-30T12:00", 900, { projectId: "proj-b" }));
    figuresOf(grown);
    const edited = withReplaced(base, byId("beta-primera"), withFields({ type: "longBreak" }));
    expect(figuresOf(edited)).toEqual(figuresOf(structuredClone(edited)));
    expect(figuresOf(grown)).toEqual(figuresOf(structuredClone(grown)));
    expect(figuresOf(base)).toEqual(figuresOf(structuredClone(base)));
  });

  it("follows a record changed in place before the change came", () => {
    const base = history();
    figuresOf(base);
    (base[0] as Session).type = "shortBreak";
    const next = withFirst(base, sessionFor("2025-03-31T10:00", 600));
    expect(figuresOf(next)).toEqual(figuresOf(structuredClone(next)));
    expect(figuresOf(next).goal[2]).toBe(600);
  });

  it("counts the tasks of the changed sessions again", () => {
    const base = history() as Session[];
    taskSessionTotalsOf(base);
    const next = withReplaced(base, byId("lunes"), withFields({ taskId: "t1" }));
    expect(taskSessionTotalsOf(next).get("t1")).toEqual(taskSessionTotals(next).get("t1"));
    expect(taskSessionTotalsOf(next).get("t1")?.sessionCount).toBe(3);
    const untouched = without(next, byId("cambio-santiago"));
    expect(taskSessionTotalsOf(untouched).has("t2")).toBe(false);
  });
});
