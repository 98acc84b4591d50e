import { describe, expect, it } from "vitest";
import { sessionAt } from "../../model/calendar/calendarFixtures";
import type { Distraction, DistractionCategory } from "../../model/types";
import {
  dayTitle,
  distractionSummary,
  focusText,
  segmentTooltip,
  shareText,
  taskTitleOf,
  warningsText,
} from "./dayDetailText";

const base = sessionAt("2025-03-07T09:00", "2025-03-07T10:00");
const distractions = (...categories: string[]): Distraction[] =>
  categories.map((category) => ({
    at: base.startedAt,
    category: category as DistractionCategory,
  }));

describe("day detail texts", () => {
  it.each([
    ["2025-03-07", "Viernes, 7 de Marzo de 2025"],
    ["2025-03-09", "Domingo, 9 de Marzo de 2025"],
    ["2026-01-01", "Jueves, 1 de Enero de 2026"],
    ["no-es-fecha", ""],
  ])("the title of %s is %s", (key, title) => {
    expect(dayTitle(key)).toBe(title);
  });

  it("writes the shares with rounded percentages", () => {
    expect(shareText(5400, 60)).toBe("1h 30m (60%)");
    expect(shareText(1800, 33.3333)).toBe("30m (33%)");
    expect(segmentTooltip("Alfa", 66.6667)).toBe("Alfa: 67%");
  });

  it.each([
    [{ focusRating: 4 }, "Concentración: 4/5"],
    [{ focusNote: "Muy centrado" }, "Concentración: Muy centrado"],
    [{ focusRating: 2, focusNote: "Ruido" }, "Concentración: 2/5 · Ruido"],
    [{ focusNote: "" }, null],
    [{}, null],
  ])("focus of %o reads %s", (fields, text) => {
    expect(focusText({ ...base, ...fields })).toBe(text);
  });

  it.each([
    [["ruido", "ruido", "móvil"], "3 distracciones · ruido, móvil", "ruido, ruido, móvil"],
    [["otra"], "1 distracción · otra", "otra"],
    [
      ["personas", "ruido", "personas"],
      "3 distracciones · personas, ruido",
      "personas, ruido, personas",
    ],
  ])("distractions %o read %s", (categories, text, tooltip) => {
    expect(distractionSummary({ ...base, distractions: distractions(...categories) })).toEqual({
      text,
      tooltip,
    });
  });

  it("has no distraction line without distractions, and reads damaged entries as otra", () => {
    expect(distractionSummary({ ...base, distractions: [] })).toBeNull();
    expect(distractionSummary(base)).toBeNull();
    const damaged = { ...base, distractions: [null, { at: "x" }] as unknown as Distraction[] };
    expect(distractionSummary(damaged)?.text).toBe("2 distracciones · otra");
  });

  it("names warnings only when there were some", () => {
    expect(warningsText({ ...base, blockerWarnings: 2 })).toBe(
      "Avisos de aplicaciones a evitar: 2",
    );
    expect(warningsText({ ...base, blockerWarnings: 0 })).toBeNull();
    expect(warningsText(base)).toBeNull();
  });

  it("names the task whatever its status, and none that is gone", () => {
    const tasks = [
      {
        id: "task-1",
        title: "Informe",
        status: "archivada" as const,
        createdAt: base.startedAt,
        completedAt: null,
        order: 0,
      },
    ];
    expect(taskTitleOf({ ...base, taskId: "task-1" }, tasks)).toBe("Informe");
    expect(taskTitleOf({ ...base, taskId: "task-gone" }, tasks)).toBeUndefined();
    expect(taskTitleOf(base, tasks)).toBeUndefined();
  });
});
