// Small documents for the export and import tests.
import { defaultSettings } from "../defaults";
import type { Preset, Project, Session, Task } from "../types";
import type { ExchangeDocument } from "./exchangeTypes";

export const projects: Project[] = [
  { id: "proj-a", name: "Escritura", color: "#8B5CF6", createdAt: "2024-01-01T00:00:00.000Z" },
  { id: "proj-b", name: "Código", color: "#06B6D4", createdAt: "2024-01-01T00:00:00.000Z" },
];

export const tasks: Task[] = [
  {
    id: "task-1",
    title: "Capítulo 3",
    projectId: "proj-a",
    status: "en curso",
    createdAt: "2024-04-01T09:00:00.000Z",
    completedAt: null,
    order: 0,
  },
];

export const presets: Preset[] = [
  {
    id: "preset-classic",
    name: "Pomodoro Clásico (25/5)",
    workMin: 25,
    shortBreakMin: 5,
    longBreakMin: 15,
    cycles: 4,
  },
];

export function session(id: string, changes: Partial<Session> = {}): Session {
  return {
    id,
    projectId: "proj-a",
    startedAt: "2024-05-01T08:00:00.000Z",
    endedAt: "2024-05-01T08:25:00.000Z",
    durationSec: 1500,
    type: "pomodoro",
    ...changes,
  };
}

export function exchangeDocument(changes: Partial<ExchangeDocument> = {}): ExchangeDocument {
  return {
    schemaVersion: 2,
    projects,
    tasks,
    sessions: [session("s1")],
    presets,
    settings: defaultSettings(),
    activeTimer: null,
    ...changes,
  };
}
