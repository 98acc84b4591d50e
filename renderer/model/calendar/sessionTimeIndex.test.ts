import { describe, expect, it } from "vitest";
import { localIso, sessionAt, sessionFor } from "./calendarFixtures";
import { withFirst, withReplaced, without } from "../listChanges";
import { hasId } from "../records";
import { positionsStartingOrEndingWithin, sessionTimeIndexOf } from "./sessionTimeIndex";

const instant = (value: unknown) => (typeof value === "string" ? Date.parse(value) : Number.NaN);
const timesOf = (element: unknown) => {
  const record = element as { startedAt?: unknown; endedAt?: unknown } | null;
  const isRecord = typeof record === "object" && record !== null && !Array.isArray(record);
  return isRecord
    ? { start: instant(record.startedAt), end: instant(record.endedAt) }
    : { start: Number.NaN, end: Number.NaN };
};

// The plain reading the index must agree with: a walk over every element.
function touchingByWalk(list: readonly unknown[], fromMs: number, toMs: number): number[] {
  const found: number[] = [];
  list.forEach((element, position) => {
    const { start, end } = timesOf(element);
    const inside = (ms: number) => ms >= fromMs && ms < toMs;
    if (inside(start) || inside(end)) found.push(position);
  });
  return found;
}

// Windows of local days: plain ones, the clock changes of Madrid (30 March,
// 26 October) and of Santiago de Chile (6 April, 7 September), and a week.
const windows: [string, string][] = [
  ["2025-03-29T00:00", "2025-03-30T00:00"],
  ["2025-03-30T00:00", "2025-03-31T00:00"],
  ["2025-04-06T00:00", "2025-04-07T00:00"],
  ["2025-09-07T00:00", "2025-09-08T00:00"],
  ["2025-10-26T00:00", "2025-10-27T00:00"],
  ["2025-03-24T00:00", "2025-03-31T00:00"],
];

function history(): unknown[] {
  return [
    sessionFor("2025-03-31T09:00", 1200, { id: "lunes" }),
    sessionAt("2025-03-29T23:30", "2025-03-30T00:45", { id: "medianoche" }),
    null,
    sessionAt("2025-03-30T01:30", "2025-03-30T03:30", { id: "cambio" }),
    // Equal starts: the list's order decides.
    sessionFor("2025-03-30T10:00", 300, { id: "igual-1" }),
    sessionFor("2025-03-30T10:00", 600, { id: "igual-2" }),
    [],
    { id: "sin-fin", startedAt: localIso("2025-03-30T12:00") },
    { id: "sin-inicio", startedAt: 7, endedAt: localIso("2025-03-29T08:00") },
    sessionAt("2024-01-01T00:00", "2025-03-30T12:00", { id: "larguísima" }),
    sessionAt("2025-04-05T23:20", "2025-04-06T00:40", { id: "santiago" }),
    sessionAt("2025-09-06T23:00", "2025-09-07T01:30", { id: "septiembre" }),
    sessionAt("2025-10-26T01:30", "2025-10-26T03:30", { id: "octubre" }),
  ];
}

const byId = (id: string) => (element: unknown) => hasId(element, id);
const movedTo = (start: string, end: string) => (element: unknown) => ({
  ...(element as object),
  startedAt: localIso(start),
  endedAt: localIso(end),
});

const changes: [string, (list: unknown[]) => unknown[]][] = [
  ["nothing changed", (list) => list],
  ["a new session in front", (list) => withFirst(list, sessionFor("2025-03-30T10:00", 60))],
  [
    "a session moved to another day",
    (list) => withReplaced(list, byId("cambio"), movedTo("2025-04-06T00:10", "2025-04-06T00:30")),
  ],
  [
    "a session's end made unreadable",
    (list) =>
      withReplaced(list, byId("medianoche"), (element) => ({ ...(element as object), endedAt: 3 })),
  ],
  ["a session deleted", (list) => without(list, byId("igual-1"))],
  [
    "an element that is not a record deleted",
    (list) => without(list, (element) => element === null),
  ],
  [
    "changes in a row, the lists between never looked at",
    (list) =>
      without(
        withReplaced(
          withFirst(list, sessionAt("2025-10-25T23:00", "2025-10-26T02:30")),
          byId("octubre"),
          movedTo("2025-09-07T00:30", "2025-09-07T01:00"),
        ),
        byId("lunes"),
      ),
  ],
  [
    "a record's times changed in place",
    (list) => {
      const record = list[0] as { startedAt: string; endedAt: string };
      record.startedAt = localIso("2025-03-29T08:00");
      record.endedAt = localIso("2025-03-29T08:30");
      return list;
    },
  ],
];

describe("the session time index of a changed list", () => {
  it.each(changes)("%s: finds what a walk over every element finds", (_label, change) => {
    const base = history();
    sessionTimeIndexOf(base);
    const list = change(base);
    for (const [from, to] of windows) {
      const [fromMs, toMs] = [new Date(from).getTime(), new Date(to).getTime()];
      const index = sessionTimeIndexOf(list);
      expect(positionsStartingOrEndingWithin(index, fromMs, toMs)).toEqual(
        touchingByWalk(list, fromMs, toMs),
      );
    }
    // Sorted by start, equal starts in list order, unreadable starts left out.
    const { byStart, starts } = sessionTimeIndexOf(list);
    const expected = list
      .map((element, position) => ({ position, start: timesOf(element).start }))
      .filter(({ start }) => !Number.isNaN(start))
      .sort((a, b) => a.start - b.start || a.position - b.position)
      .map(({ position }) => position);
    expect([...byStart]).toEqual(expected);
    expect([...starts].map((ms) => (Number.isNaN(ms) ? null : ms))).toEqual(
      list.map((element) => {
        const { start } = timesOf(element);
        return Number.isNaN(start) ? null : start;
      }),
    );
  });
});
