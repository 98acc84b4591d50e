import { describe, expect, it } from "vitest";
import type { Project } from "../../model/types";
import {
  displayOrder,
  estimateFromField,
  extendedEstimate,
  formatTaskDuration,
  orderAfterDrop,
  projectChoices,
  titleCase,
} from "./taskList";
import { task } from "./taskFixtures";

describe("formatTaskDuration", () => {
  it.each([
    [3900, "1 h 5 min"],
    [7200, "2 h 0 min"],
    [7259, "2 h 0 min"],
    [1500, "25 min"],
    [59, "0 min"],
    [0, "0 min"],
    [-30, "0 min"],
    [Number.NaN, "0 min"],
  ])("%s s reads %s", (seconds, text) => {
    expect(formatTaskDuration(seconds)).toBe(text);
  });
});

describe("displayOrder", () => {
  it("sorts by order, equal or missing orders by creation text", () => {
    const tasks = [
      task("late", 1, { createdAt: "2026-03-01T00:00:00.000Z" }),
      task("none", Number.NaN),
      task("early", 1, { createdAt: "2026-02-01T00:00:00.000Z" }),
      task("first", 0),
      { ...task("undated", 1), createdAt: undefined as unknown as string },
    ];
    expect(displayOrder(tasks).map((t) => t.id)).toEqual([
      "first",
      "undated",
      "early",
      "late",
      "none",
    ]);
  });
});

describe("orderAfterDrop", () => {
  const [a, b, c] = [task("a", 0), task("b", 1), task("c", 2)];
  const done = task("done", 3, { status: "completada" });
  const old = task("old", 4, { status: "archivada" });
  const all = [a, b, c, done, old];
  const shown = [a, b, c];

  it.each<[string, string, string, string[] | null]>([
    ["the first onto the third lands after it", "a", "c", ["b", "c", "a", "done", "old"]],
    ["the third onto the first lands before it", "c", "a", ["c", "a", "b", "done", "old"]],
    ["onto its neighbour below", "a", "b", ["b", "a", "c", "done", "old"]],
    ["onto itself changes nothing", "b", "b", null],
    ["onto a task that is not shown changes nothing", "a", "done", null],
    ["a task that is not shown changes nothing", "old", "a", null],
  ])("%s", (_what, dragged, target, expected) => {
    expect(orderAfterDrop(all, shown, dragged, target)).toEqual(expected);
  });
});

describe("the form's fields", () => {
  it.each<[string, number | undefined]>([
    ["", undefined],
    ["  ", undefined],
    ["3", 3],
    ["3.7", 3],
    ["0.5", 1],
    ["999", 999],
  ])("an estimate of %j is stored as %s", (text, expected) => {
    expect(estimateFromField(text)).toBe(expected);
  });

  it.each<[number, number]>([
    [4, 5],
    [999, 1000],
    [1200, 1201],
    [2.5, 3],
  ])("Ampliar +1 takes %s to %s", (estimate, expected) => {
    expect(extendedEstimate(estimate)).toBe(expected);
  });

  it("keeps an entry for a project that the list no longer offers", () => {
    const projects: Project[] = [
      { id: "p1", name: "Activo", color: "#111111", createdAt: "" },
      { id: "p2", name: "Viejo", color: "#222222", createdAt: "", isArchived: true },
    ];
    const labels = (chosen: string) => projectChoices(projects, chosen).map((c) => c.label);
    expect(labels("")).toEqual(["Sin proyecto", "Activo"]);
    expect(labels("p1")).toEqual(["Sin proyecto", "Activo"]);
    expect(labels("p2")).toEqual(["Sin proyecto", "Activo", "Viejo (archivado)"]);
    expect(labels("p-gone")).toEqual(["Sin proyecto", "Activo", "Proyecto eliminado"]);
  });

  it("writes each word with a capital", () => {
    expect(["sin datos", "infraestimas", "equilibrada"].map(titleCase)).toEqual([
      "Sin Datos",
      "Infraestimas",
      "Equilibrada",
    ]);
  });
});
