import { describe, expect, it } from "vitest";
import { builtInPresets, builtInProjects } from "../../model/defaults";
import type { Task } from "../../model/types";
import { presetEntries, projectEntries, taskEntries } from "./pickerEntries";

const [deepWork, coding] = builtInProjects();
const archived = { ...coding, isArchived: true };
const task = (id: string, title: string, status: Task["status"] = "pendiente"): Task => ({
  id,
  title,
  status,
  createdAt: "2026-12-01T00:00:00.000Z",
  completedAt: null,
  order: 0,
});
const labels = (entries: { label: string }[]) => entries.map((entry) => entry.label);

describe("the timer's lists", () => {
  it.each([
    ["an active project", deepWork.id, [deepWork.name]],
    [
      "an archived project, as an extra entry",
      coding.id,
      [`${coding.name} (Archivado)`, deepWork.name],
    ],
    ["a deleted project, as —", "proj-gone", ["—", deepWork.name]],
  ])("projects with %s selected", (_what, selected, expected) => {
    expect(labels(projectEntries([deepWork, archived], selected))).toEqual(expected);
  });

  it("gives a deleted preset an extra entry and lists every preset", () => {
    const presets = builtInPresets();
    expect(presetEntries(presets, "preset-gone").map((entry) => entry.value)).toEqual([
      "preset-gone",
      ...presets.map((preset) => preset.id),
    ]);
    expect(presetEntries(presets, presets[0].id)).toHaveLength(presets.length);
  });

  it.each([
    ["no task", "", ["Sin tarea", "Abierta", "Hecha"]],
    ["an open task", "t-open", ["Sin tarea", "Abierta", "Hecha"]],
    ["an archived task", "t-old", ["Sin tarea", "Vieja (Archivada)", "Abierta", "Hecha"]],
    ["a deleted task", "t-gone", ["Sin tarea", "—", "Abierta", "Hecha"]],
  ])("tasks with %s selected", (_what, selected, expected) => {
    const tasks = [
      task("t-open", "Abierta"),
      task("t-old", "Vieja", "archivada"),
      task("t-done", "Hecha", "completada"),
    ];
    expect(labels(taskEntries(tasks, selected))).toEqual(expected);
  });
});
