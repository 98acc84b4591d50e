import { describe, expect, it } from "vitest";
import { project, projectA, projectB, sessionAt } from "../../model/calendar/calendarFixtures";
import { weekDays, startOfWeek, toDateKey } from "../../model/calendar/calendar";
import {
  calendarTitle,
  capitalizeWords,
  cellTooltip,
  dayAfterKey,
  dailyGoalText,
  effectiveDailyGoalMin,
  heatCellStyle,
  sessionCardStyle,
  sessionMinutesText,
  sessionTimeRange,
  stepReference,
  weekColumns,
  type CalendarMode,
  type StepDirection,
} from "./calendarViewModel";

const local = (text: string) => new Date(text);

describe("daily goal", () => {
  it.each([
    [240, 240, "Meta diaria: 4.0h"],
    [90, 90, "Meta diaria: 1.5h"],
    [0, 240, "Meta diaria: 4.0h"],
    [-60, 240, "Meta diaria: 4.0h"],
    [Number.NaN, 240, "Meta diaria: 4.0h"],
    [Number.POSITIVE_INFINITY, 240, "Meta diaria: 4.0h"],
    ["120", 240, "Meta diaria: 4.0h"],
    [undefined, 240, "Meta diaria: 4.0h"],
  ])("a setting of %s is read as %s minutes", (setting, minutes, text) => {
    expect(effectiveDailyGoalMin(setting)).toBe(minutes);
    expect(dailyGoalText(setting)).toBe(text);
  });
});

describe("titles", () => {
  it.each<[CalendarMode, string, string]>([
    ["month", "2025-03-07T12:00", "Marzo 2025"],
    ["week", "2025-03-07T12:00", "3 - 9 de Marzo 2025"],
    // A Sunday belongs to the week begun six days earlier.
    ["week", "2025-03-09T23:59", "3 - 9 de Marzo 2025"],
    ["week", "2025-12-31T12:00", "29 Diciembre - 4 Enero 2026"],
    ["week", "2025-04-30T12:00", "28 Abril - 4 Mayo 2025"],
  ])("%s of %s reads %s", (mode, date, title) => {
    expect(calendarTitle(mode, local(date))).toBe(title);
  });

  it.each([
    ["3 - 9 de Marzo 2025", "3 - 9 De Marzo 2025"],
    ["29 Diciembre - 4 Enero 2026", "29 Diciembre - 4 Enero 2026"],
    ["viernes, 7 de marzo de 2025", "Viernes, 7 De Marzo De 2025"],
    ["miércoles, 1 de enero de 2025", "Miércoles, 1 De Enero De 2025"],
  ])("%s is shown as %s", (text, shown) => {
    expect(capitalizeWords(text)).toBe(shown);
  });
});

describe("stepping", () => {
  it.each<[string, CalendarMode, StepDirection, string]>([
    ["2025-01-31T10:15", "month", 1, "2025-02-28T10:15"],
    ["2025-02-28T10:15", "month", 1, "2025-03-28T10:15"],
    ["2025-03-31T10:15", "month", -1, "2025-02-28T10:15"],
    ["2024-03-31T10:15", "month", -1, "2024-02-29T10:15"],
    ["2025-03-31T10:15", "month", 1, "2025-04-30T10:15"],
    ["2025-12-15T10:15", "month", 1, "2026-01-15T10:15"],
    ["2025-01-15T10:15", "month", -1, "2024-12-15T10:15"],
    // Across the clock change of 30 March the time of day stays.
    ["2025-03-27T10:15", "week", 1, "2025-04-03T10:15"],
    ["2025-01-02T10:15", "week", -1, "2024-12-26T10:15"],
  ])("%s in %s mode, step %s, goes to %s", (from, mode, direction, to) => {
    expect(stepReference(local(from), mode, direction)).toEqual(local(to));
  });
});

describe("cells", () => {
  it.each([
    [8100, "7 Marzo: 2h 15m"],
    [0, "7 Marzo: 0s"],
  ])("the tooltip of a day with %s seconds is %s", (seconds, tooltip) => {
    expect(cellTooltip(local("2025-03-07T00:00"), seconds)).toBe(tooltip);
  });

  it("fills with the level's colour, mixes the border and lets only a full day glow", () => {
    expect(heatCellStyle(2)).toEqual({
      background: "var(--heat-2)",
      borderColor: "color-mix(in srgb, var(--heat-2), var(--glass-border) 35%)",
    });
    expect(heatCellStyle(4).boxShadow).toContain(
      "color-mix(in srgb, var(--heat-4), transparent 55%)",
    );
    expect(heatCellStyle(4).boxShadow).toContain("inset 0 1px 0 var(--glass-glow)");
  });

  // The ring was a utility's shadow, which a full day's own shadow replaced.
  it.each([0, 2, 4] as const)("keeps today's ring on a day of level %s", (level) => {
    const shadow = heatCellStyle(level, true).boxShadow;
    expect(shadow).toContain("0 0 0 4px var(--today-ring)");
    expect(shadow?.includes("var(--heat-4)")).toBe(level === 4);
  });
});

describe("week cards", () => {
  it.each([
    ["2025-03-07T22:30", "2025-03-08T01:15", "22:30 - 01:15", "165m"],
    ["2025-03-07T09:05", "2025-03-07T09:30:40", "09:05 - 09:30", "26m"],
  ])("a session from %s to %s reads %s and %s", (start, end, range, minutes) => {
    const session = sessionAt(start, end);
    expect(sessionTimeRange(session)).toBe(range);
    expect(sessionMinutesText(session)).toBe(minutes);
  });

  it("shows placeholders for times that cannot be read", () => {
    const session = { ...sessionAt("2025-03-07T09:00", "2025-03-07T10:00"), endedAt: "nunca" };
    expect(sessionTimeRange(session)).toBe("09:00 - --:--");
  });

  it.each([
    [projectB, "aurora", "#F59E0B25", "3px solid #F59E0B"],
    [projectB, "oled", "#F59E0B25", "3px solid #F59E0B"],
    [undefined, "aurora", "#8B5CF625", "3px solid #8B5CF6"],
    [
      undefined,
      "oled",
      "color-mix(in srgb, var(--accent-primary) 15%, transparent)",
      "3px solid var(--accent-primary)",
    ],
    [
      project("proj-rgb", "Rgb", "rgb(10, 20, 30)"),
      "aurora",
      "color-mix(in srgb, rgb(10, 20, 30) 15%, transparent)",
      "3px solid rgb(10, 20, 30)",
    ],
  ])("project %o under %s: background %s, border %s", (owner, theme, background, border) => {
    expect(sessionCardStyle(owner, theme)).toEqual({ background, borderLeft: border });
  });
});

describe("week columns", () => {
  const week = weekDays(startOfWeek(local("2025-03-05T12:00")));
  const listed = (sessions: ReturnType<typeof sessionAt>[], projectId?: string) =>
    Object.fromEntries(
      weekColumns(sessions, week, projectId)
        .filter((column) => column.sessions.length > 0)
        .map((column) => [column.dateKey, column.sessions.map((session) => session.id)]),
    );

  it("lists a session on the dates of its start and of its end only", () => {
    const pastMidnight = sessionAt("2025-03-04T23:30", "2025-03-05T00:30", { id: "midnight" });
    const endsAtMidnight = sessionAt("2025-03-06T23:00", "2025-03-07T00:00", { id: "ends" });
    const threeDays = sessionAt("2025-03-03T22:00", "2025-03-05T02:00", { id: "long" });
    expect(listed([pastMidnight, endsAtMidnight, threeDays])).toEqual({
      "2025-03-03": ["long"],
      "2025-03-04": ["midnight"],
      "2025-03-05": ["long", "midnight"],
      "2025-03-06": ["ends"],
      "2025-03-07": ["ends"],
    });
  });

  it("orders by start, keeps the filter's project and lists a session by its readable time", () => {
    const late = sessionAt("2025-03-05T18:00", "2025-03-05T18:25", { id: "late" });
    const early = sessionAt("2025-03-05T08:00", "2025-03-05T08:25", { id: "early" });
    const other = sessionAt("2025-03-05T09:00", "2025-03-05T09:25", {
      id: "other",
      projectId: projectB.id,
    });
    const broken = { ...sessionAt("2025-03-06T09:00", "2025-03-06T09:25"), id: "broken" };
    broken.startedAt = "no es una fecha";
    expect(listed([late, early, other, broken])).toEqual({
      "2025-03-05": ["early", "other", "late"],
      "2025-03-06": ["broken"],
    });
    expect(listed([late, early, other], projectA.id)).toEqual({ "2025-03-05": ["early", "late"] });
  });
});

describe("moving between the days of the month by keys", () => {
  // [from, key, Shift held, to]
  it.each<[string, string, boolean, string]>([
    ["2025-03-31", "ArrowRight", false, "2025-04-01"],
    ["2025-03-01", "ArrowLeft", false, "2025-02-28"],
    ["2025-03-05", "ArrowUp", false, "2025-02-26"],
    ["2025-03-26", "ArrowDown", false, "2025-04-02"],
    // Wednesday 5 March: its week runs from Monday 3 to Sunday 9.
    ["2025-03-05", "Home", false, "2025-03-03"],
    ["2025-03-05", "End", false, "2025-03-09"],
    ["2025-03-31", "PageUp", false, "2025-02-28"],
    ["2025-01-31", "PageDown", false, "2025-02-28"],
    ["2024-02-29", "PageDown", true, "2025-02-28"],
    ["2025-12-15", "PageDown", false, "2026-01-15"],
  ])("from %s, %s (Shift %s) goes to %s", (from, key, shiftKey, to) => {
    const day = dayAfterKey(local(`${from}T00:00`), { key, shiftKey });
    expect(day && toDateKey(day)).toBe(to);
  });

  it("takes no other key", () => {
    expect(dayAfterKey(local("2025-03-05T00:00"), { key: "Enter", shiftKey: false })).toBeNull();
  });
});
