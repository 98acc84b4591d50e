import { describe, expect, it } from "vitest";
import { exchangeDocument, projects, session, tasks } from "./exchangeFixtures";
import { mergeImportedData } from "./importMerge";

describe("mergeImportedData", () => {
  const current = exchangeDocument({
    sessions: [
      session("old", { startedAt: "2024-05-01T08:00:00.000Z" }),
      session("mid", { startedAt: "2024-05-03T08:00:00.000Z" }),
    ],
    activeTimer: null,
  });

  it("reports every session as updated when the file holds them unchanged", () => {
    const { merged, stats } = mergeImportedData(current, current);
    expect(stats).toEqual({ added: 0, updated: 2 });
    expect(merged.sessions.map((kept) => kept.id)).toEqual(["mid", "old"]);
  });

  it("adds new sessions, replaces known ones whole and sorts newest first, ties in order", () => {
    const imported = {
      ...current,
      sessions: [
        session("new", { startedAt: "2024-05-02T08:00:00.000Z" }),
        session("old", { startedAt: "2024-05-01T08:00:00.000Z", note: "replaced" }),
        session("tie", { startedAt: "2024-05-03T08:00:00.000Z" }),
        session("twice", { startedAt: "2024-04-01T08:00:00.000Z" }),
        session("twice", { startedAt: "2024-04-01T08:00:00.000Z", note: "second" }),
      ],
    };
    const { merged, stats } = mergeImportedData(current, imported);
    expect(stats).toEqual({ added: 3, updated: 2 });
    expect(merged.sessions.map((kept) => kept.id)).toEqual(["mid", "tie", "new", "old", "twice"]);
    expect(merged.sessions.find((kept) => kept.id === "old")).toEqual(imported.sessions[1]);
    expect(merged.sessions.find((kept) => kept.id === "twice")?.note).toBe("second");
  });

  it("never changes a current project, preset, the settings or the active timer, and replaces tasks by id", () => {
    const imported = {
      schemaVersion: 2,
      projects: [
        { ...projects[0], name: "Otro nombre" },
        { ...projects[0], id: "proj-new" },
      ],
      tasks: [
        { ...tasks[0], title: "Nuevo título" },
        { ...tasks[0], id: "task-new" },
      ],
      sessions: [],
      presets: [
        { ...current.presets[0], workMin: 99 },
        { ...current.presets[0], id: "preset-new" },
      ],
      settings: { ...current.settings, dailyGoalMin: 30 },
      activeTimer: { type: "pomodoro", status: "running" },
    };
    const { merged } = mergeImportedData(current, imported);
    expect(merged.projects).toEqual([...projects, imported.projects[1]]);
    expect(merged.presets).toEqual([current.presets[0], imported.presets[1]]);
    expect(merged.tasks).toEqual(imported.tasks);
    expect(merged.settings).toBe(current.settings);
    expect(merged.activeTimer).toBeNull();
    expect(Object.keys(merged)).toEqual([
      "schemaVersion",
      "projects",
      "tasks",
      "sessions",
      "presets",
      "settings",
      "activeTimer",
    ]);
  });

  it("counts absent lists as empty and leaves its arguments alone", () => {
    const before = structuredClone(current);
    const { merged, stats } = mergeImportedData(current, { sessions: [session("x")] });
    expect(stats).toEqual({ added: 1, updated: 0 });
    expect(merged.presets).toEqual(current.presets);
    expect(current).toEqual(before);
  });
});
