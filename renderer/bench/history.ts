// A fixed-seed history for the statistics benchmarks: three years up to
// 15 December 2026 (about nine or ninety sessions a day at 10,000 and
// 100,000), with ratings, distractions, tasks and a sixth of breaks.
import type { Distraction, PhaseType, Project, Session, Task } from "../model/types";

export const NOW = new Date(2026, 11, 15, 18, 0, 0);
const YEARS = 3;
const categories: Distraction["category"][] = [
  "pensamientos",
  "cansancio",
  "ruido",
  "móvil",
  "personas",
  "otra",
];
const types: PhaseType[] = [
  "pomodoro",
  "pomodoro",
  "pomodoro",
  "stopwatch",
  "countdown",
  "shortBreak",
];

/** A small fixed-seed generator, so every run measures the same history. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

export const projects: Project[] = Array.from({ length: 12 }, (_, index) => ({
  id: `proj_${index}`,
  name: `Proyecto ${index}`,
  color: "#8B5CF6",
  createdAt: "2024-01-01T00:00:00.000Z",
}));

export const tasks: Task[] = Array.from({ length: 200 }, (_, index) => ({
  id: `task_${index}`,
  title: `Tarea ${index}`,
  estimatedPomodoros: 1 + (index % 8),
  status: "pendiente",
  createdAt: "2024-01-01T00:00:00.000Z",
  completedAt: null,
  order: index,
}));

export function history(count: number): Session[] {
  const next = random(count);
  const spanMs = YEARS * 365 * 86_400_000;
  const firstMs = NOW.getTime() - spanMs;
  return Array.from({ length: count }, (_, index) => {
    // Spread evenly over the three years, starting at working hours.
    const dayMs = firstMs + Math.floor((index / count) * spanMs);
    const day = new Date(dayMs);
    const start = new Date(
      day.getFullYear(),
      day.getMonth(),
      day.getDate(),
      7 + Math.floor(next() * 16),
      Math.floor(next() * 60),
    );
    const durationSec = 300 + Math.floor(next() * 3300);
    const type = types[Math.floor(next() * types.length)];
    const session: Session = {
      id: `sess_${start.getTime()}_${index}`,
      projectId: `proj_${Math.floor(next() * projects.length)}`,
      startedAt: start.toISOString(),
      endedAt: new Date(start.getTime() + durationSec * 1000).toISOString(),
      durationSec,
      type,
      note: "",
      blockerWarnings: 0,
    };
    if (next() < 0.6) session.taskId = `task_${Math.floor(next() * tasks.length)}`;
    if (next() < 0.7) session.focusRating = 1 + Math.floor(next() * 5);
    const distractionCount = Math.floor(next() * 3);
    session.distractions = Array.from({ length: distractionCount }, () => ({
      at: new Date(start.getTime() + Math.floor(next() * durationSec) * 1000).toISOString(),
      category: categories[Math.floor(next() * categories.length)],
    }));
    return session;
  }).reverse(); // latest first, as the store keeps them
}

/** A rated pomodoro that has just ended, as the timer records it. */
export function finishedSession(serial: number): Session {
  const endMs = NOW.getTime() - 60_000;
  return {
    id: `sess_new_${serial}`,
    projectId: "proj_1",
    startedAt: new Date(endMs - 1_500_000).toISOString(),
    endedAt: new Date(endMs).toISOString(),
    durationSec: 1500,
    type: "pomodoro",
    note: "",
    blockerWarnings: 0,
    focusRating: 4,
    distractions: [],
  };
}
