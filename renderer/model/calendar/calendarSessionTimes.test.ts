// The kept facts must never outlive what they were read from: an edited
// time, a replaced list element, a replaced distraction list or a change of
// the machine's time zone.
import { afterEach, describe, expect, it } from "vitest";
import { dayTotals, splitSessionByDay } from "./calendar";
import { forEachDayPiece, localIso, projectA, sessionAt, sessionFor } from "./calendarFixtures";
import { sessionTimes } from "./calendarSessionTimes";
import { focusAnalytics } from "../statistics/focusAnalytics";
import { periodRange, periodSummary } from "../statistics/statistics";
import type { Session } from "../types";

const now = new Date("2025-03-12T12:00");

describe("kept session facts", () => {
  afterEach(() => {
    process.env.TZ = "Europe/Madrid";
  });

  it("follow a time edited in place", () => {
    const session = sessionAt("2025-03-07T22:30", "2025-03-08T01:15");
    const sessions = [session];
    expect(Object.fromEntries(dayTotals(sessions))).toEqual({
      "2025-03-07": 5400,
      "2025-03-08": 4500,
    });
    session.endedAt = localIso("2025-03-07T23:00");
    expect(Object.fromEntries(dayTotals(sessions))).toEqual({ "2025-03-07": 1800 });
    expect(splitSessionByDay(session)).toHaveLength(1);
  });

  it("follow an element replaced in the same list, and elements that are not records", () => {
    const sessions: unknown[] = [sessionFor("2025-03-10T09:00", 1500), null];
    const week = periodRange("week", undefined, undefined, now);
    expect(periodSummary(sessions as Session[], [projectA], week).totalDurationSec).toBe(1500);
    sessions[0] = sessionFor("2025-03-10T09:00", 600);
    sessions[1] = sessionFor("2025-03-11T09:00", 300);
    expect(periodSummary(sessions as Session[], [projectA], week)).toMatchObject({
      totalDurationSec: 900,
      workSessionCount: 2,
    });
  });

  it("follow a replaced distraction list", () => {
    const session = sessionFor("2025-03-10T09:00", 1500, {
      distractions: [{ at: localIso("2025-03-10T09:10"), category: "ruido" }],
    });
    const sessions = [session];
    expect(focusAnalytics(sessions, [], [], now).distractionsByHour).toEqual([
      { label: "09:00", count: 1 },
    ]);
    session.distractions = [
      { at: localIso("2025-03-10T10:10"), category: "ruido" },
      { at: localIso("2025-03-10T10:20"), category: "móvil" },
    ];
    expect(focusAnalytics(sessions, [], [], now).distractionsByHour).toEqual([
      { label: "10:00", count: 2 },
    ]);
  });

  it("are dropped when the time zone changes", () => {
    const session = sessionAt("2025-03-07T22:30", "2025-03-08T01:15"); // 21:30 to 00:15 UTC
    const sessions = [session];
    expect([...dayTotals(sessions).keys()]).toEqual(["2025-03-07", "2025-03-08"]);
    process.env.TZ = "Asia/Tokyo"; // 06:30 to 09:15 on 8 March there
    expect(Object.fromEntries(dayTotals(sessions))).toEqual({ "2025-03-08": 9900 });
    expect(splitSessionByDay(session).map((slice) => slice.isSplit)).toEqual([false]);
    process.env.TZ = "Europe/Madrid";
    expect(Object.fromEntries(dayTotals(sessions))).toEqual({
      "2025-03-07": 5400,
      "2025-03-08": 4500,
    });
  });
});

describe("wall-clock reading of local days", () => {
  afterEach(() => {
    process.env.TZ = "Europe/Madrid";
  });

  // The kept facts come from offset arithmetic; they must agree with plain
  // date-building in zones with odd offsets and clock changes at midnight.
  it.each([
    "Europe/Madrid",
    "America/Santiago",
    "Australia/Lord_Howe",
    "Asia/Kathmandu",
    "America/Havana",
  ])("agrees with building local dates in %s", (zone) => {
    process.env.TZ = zone;
    let seed = 20250330;
    const next = () => (seed = (seed * 1664525 + 1013904223) >>> 0) / 2 ** 32;
    for (let index = 0; index < 1500; index += 1) {
      const startMs = Date.UTC(2000, 0, 1) + Math.floor(next() * 30 * 365 * 86_400_000);
      const endMs =
        startMs + Math.floor(next() * (index % 10 === 0 ? 4 * 86_400_000 : 7_200_000)) + 1000;
      const session = sessionFor("2025-01-01T00:00", 1, {
        startedAt: new Date(startMs).toISOString(),
        endedAt: new Date(endMs).toISOString(),
      });
      const expected: number[] = [];
      forEachDayPiece(startMs, endMs, (dayStartMs, _y, _m, _d, seconds) =>
        expected.push(dayStartMs, seconds),
      );
      const [start, end] = [new Date(startMs), new Date(endMs)];
      const times = sessionTimes(session);
      expect({
        pieces: times?.pieces,
        isSplit: times?.isSplit,
        clock: [times?.startHour, times?.startMinute, times?.startWeekday, times?.endHour],
      }).toEqual({
        pieces: expected,
        isSplit: start.toDateString() !== end.toDateString(),
        clock: [start.getHours(), start.getMinutes(), start.getDay(), end.getHours()],
      });
    }
  });
});
