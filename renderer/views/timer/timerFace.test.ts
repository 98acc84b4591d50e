import { describe, expect, it } from "vitest";
import { builtInPresets, builtInProjects } from "../../model/defaults";
import { formatRingClock } from "./clockFace";
import {
  countdownMinutes,
  cycleRow,
  phaseColor,
  projectDotColor,
  ringCircumference,
  ringOffset,
  shownPreset,
  shownProject,
} from "./timerFace";

describe("the ring's clock", () => {
  it.each([
    [0, "00:00"],
    [59, "00:59"],
    [3599, "59:59"],
    [3600, "01:00:00"],
    [3725, "01:02:05"],
    [36_000 + 59, "10:00:59"],
    [12.9, "00:12"],
    [-5, "00:00"],
    [Number.NaN, "00:00"],
  ])("shows %d seconds as %s", (seconds, text) => {
    expect(formatRingClock(seconds)).toBe(text);
  });
});

describe("the cycle row", () => {
  const classic = builtInPresets()[0];
  it.each([
    [1, classic, "Ciclo 1 de 4", [true, false, false, false]],
    [4, classic, "Ciclo 4 de 4", [true, true, true, true]],
    [6, classic, "Ciclo 6 de 4", [true, true, true, true]],
    [2, undefined, "Ciclo 2 de 4", [true, true, false, false]],
    [1, { ...classic, cycles: 0 }, "Ciclo 1 de 4", [true, false, false, false]],
  ])("cycle %i of %j", (cycle, preset, text, dots) => {
    expect(cycleRow(cycle, preset)).toEqual({ text, dots });
  });

  it("draws no more than twelve dots for a damaged preset", () => {
    expect(cycleRow(1, { ...classic, cycles: 100_000 }).dots).toHaveLength(12);
  });
});

describe("what the view shows of the records", () => {
  const [deepWork, coding] = builtInProjects();
  const archived = { ...deepWork, isArchived: true };

  // The phase is recorded under the selected id whatever it names, so no
  // other project may stand in for one that is gone.
  it.each([
    ["the selected one, archived too", [archived, coding], archived.id, archived],
    ["none when the selected is gone", [archived, coding], "proj-gone", undefined],
    ["none when none is selected", [coding], "", undefined],
    ["none without projects", [], "proj-gone", undefined],
  ])("shows %s", (_what, projects, id, shown) => {
    expect(shownProject(projects, id)).toBe(shown);
  });

  it("shows the selected preset, else the first", () => {
    const presets = builtInPresets();
    expect(shownPreset(presets, presets[1].id)).toBe(presets[1]);
    expect(shownPreset(presets, "preset-gone")).toBe(presets[0]);
  });

  it.each([
    ["pomodoro", coding, coding.color],
    ["countdown", undefined, "var(--accent-primary)"],
    ["shortBreak", coding, "var(--accent-tertiary)"],
    ["longBreak", undefined, "var(--accent-tertiary)"],
  ] as const)("colours a %s phase", (type, project, color) => {
    expect(phaseColor(type, project)).toBe(color);
  });

  it.each([
    [coding, "aurora", coding.color],
    [undefined, "oled", "var(--accent-primary)"],
    [undefined, "lumivale-aero", "#8B5CF6"],
  ])("dots the project name", (project, theme, color) => {
    expect(projectDotColor(project, theme)).toBe(color);
  });
});

describe("the ring's arc", () => {
  it.each([
    ["pomodoro", 0, 0],
    ["pomodoro", 0.25, ringCircumference / 4],
    ["countdown", 1, ringCircumference],
    ["countdown", 3, ringCircumference],
    ["stopwatch", 0.5, 0],
    ["pomodoro", Number.NaN, 0],
  ] as const)("shifts a %s at progress %d", (type, progress, offset) => {
    expect(ringOffset(type, progress)).toBeCloseTo(offset);
  });

  it("measures a circle of radius 115", () => {
    expect(ringCircumference).toBeCloseTo(722.57, 2);
  });
});

describe("the countdown's minutes", () => {
  it.each([
    [2700, 45],
    [1800, 30],
    [60, 1],
    [90, 2],
    [0, 1],
    [Number.NaN, 30],
  ])("reads a target of %d seconds as %d minutes", (seconds, minutes) => {
    expect(countdownMinutes(seconds)).toBe(minutes);
  });
});
