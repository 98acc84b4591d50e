import { describe, expect, it } from "vitest";
import { sessionFor } from "../calendar/calendarFixtures";
import {
  estimationAccuracy,
  progressFromTotals,
  taskProgress,
  taskSessionTotals,
} from "./taskEstimation";
import type { PhaseType, Session, Task } from "../types";

function task(id: string, estimatedPomodoros?: number, status: Task["status"] = "pendiente"): Task {
  const record: Task = {
    id,
    title: id,
    status,
    createdAt: "2025-01-01T00:00:00.000Z",
    completedAt: null,
    order: 0,
  };
  if (estimatedPomodoros !== undefined) record.estimatedPomodoros = estimatedPomodoros;
  return record;
}

/** Sessions of a task: one per type given, 25 minutes each. */
function workFor(taskId: string, ...types: PhaseType[]): Session[] {
  return types.map((type, index) =>
    sessionFor(`2025-03-11T${String(8 + index).padStart(2, "0")}:00`, 1500, { taskId, type }),
  );
}

const pomodoros = (taskId: string, count: number) =>
  workFor(taskId, ...Array<PhaseType>(count).fill("pomodoro"));

describe("taskProgress", () => {
  it.each<[string, number | undefined, number, Partial<ReturnType<typeof taskProgress>>]>([
    [
      "4 estimated, 6 done",
      4,
      6,
      {
        completedPomodoros: 6,
        deviationPomodoros: 2,
        progressPercent: 100,
        estimateReached: true,
        overEstimate: true,
      },
    ],
    [
      "4 estimated, 4 done",
      4,
      4,
      { deviationPomodoros: 0, progressPercent: 100, estimateReached: true, overEstimate: false },
    ],
    [
      "4 estimated, 2 done",
      4,
      2,
      { deviationPomodoros: -2, progressPercent: 50, estimateReached: false, overEstimate: false },
    ],
    ["3 estimated, 1 done", 3, 1, { progressPercent: 33 }],
    ["3 estimated, 2 done", 3, 2, { progressPercent: 67 }],
    [
      "no estimate",
      undefined,
      3,
      { deviationPomodoros: 0, progressPercent: 0, estimateReached: false, overEstimate: false },
    ],
    [
      "an estimate of 0",
      0,
      3,
      { deviationPomodoros: 3, progressPercent: 0, estimateReached: false, overEstimate: false },
    ],
    [
      "estimated, nothing done",
      2,
      0,
      { completedPomodoros: 0, deviationPomodoros: -2, progressPercent: 0, estimateReached: false },
    ],
  ])("%s", (_what, estimate, done, expected) => {
    expect(taskProgress(task("t", estimate), pomodoros("t", done))).toMatchObject(expected);
  });

  it("stopwatch and countdown add time and sessions, not pomodoros; breaks and other tasks nothing", () => {
    const sessions = [
      ...workFor("t", "pomodoro", "stopwatch", "countdown", "shortBreak", "longBreak"),
      ...pomodoros("other", 3),
      { ...sessionFor("2025-03-12T08:00", 180, { taskId: "t" }), note: "[Cancelado] " },
    ];
    expect(taskProgress(task("t", 4), sessions)).toEqual({
      totalDurationSec: 3 * 1500 + 180,
      sessionCount: 4,
      completedPomodoros: 2,
      deviationPomodoros: -2,
      progressPercent: 50,
      estimateReached: false,
      overEstimate: false,
    });
  });

  it("a progress exactly halfway rounds up: 23 of 40 is 58 %", () => {
    const sessions = Array.from({ length: 23 }, () =>
      sessionFor("2025-03-11T08:00", 1500, { taskId: "t" }),
    );
    expect(taskProgress(task("t", 40), sessions).progressPercent).toBe(58);
  });

  it("the per-task totals give the same progress as a walk per task", () => {
    const sessions = [
      ...pomodoros("a", 3),
      ...workFor("b", "stopwatch", "pomodoro"),
      ...pomodoros("c", 1),
    ];
    const totals = taskSessionTotals(sessions);
    for (const record of [task("a", 2), task("b", 1), task("c"), task("none", 5)]) {
      expect(progressFromTotals(record, totals.get(record.id))).toEqual(
        taskProgress(record, sessions),
      );
    }
  });
});

describe("estimationAccuracy", () => {
  it("4 estimated with 6 and with 2 done: 58 % and balanced", () => {
    const tasks = [task("over", 4), task("under", 4, "completada")];
    const summary = estimationAccuracy(tasks, [...pomodoros("over", 6), ...pomodoros("under", 2)]);
    expect(summary.taskCount).toBe(2);
    expect(summary.averageAccuracyPercent).toBe(58);
    expect(summary.tendency).toBe("equilibrada");
    expect(
      summary.largestDeviations.map(({ task: t, progress }) => [t.id, progress.deviationPomodoros]),
    ).toEqual([
      ["over", 2],
      ["under", -2],
    ]);
  });

  it.each<[string, Task[], Session[], number, number | null, string]>([
    ["no tasks", [], [], 0, null, "sin datos"],
    [
      "only tasks without an estimate or without pomodoros",
      [task("a"), task("b", 3), task("c", 0)],
      [...pomodoros("a", 2), ...pomodoros("c", 2), ...workFor("b", "stopwatch")],
      0,
      null,
      "sin datos",
    ],
    ["more pomodoros than estimated", [task("a", 2)], pomodoros("a", 3), 1, 67, "infraestimas"],
    ["fewer pomodoros than estimated", [task("a", 4)], pomodoros("a", 1), 1, 25, "sobreestimas"],
    ["exact", [task("a", 3)], pomodoros("a", 3), 1, 100, "equilibrada"],
  ])("%s", (_what, tasks, sessions, count, percent, tendency) => {
    expect(estimationAccuracy(tasks, sessions)).toMatchObject({
      taskCount: count,
      averageAccuracyPercent: percent,
      tendency,
    });
  });

  it("lists the three largest deviations, ties in task-list order", () => {
    const tasks = [task("a", 2), task("b", 5), task("c", 1), task("d", 4), task("e", 1)];
    const sessions = [
      ...pomodoros("a", 4), // +2
      ...pomodoros("b", 1), // −4
      ...pomodoros("c", 1), // 0
      ...pomodoros("d", 2), // −2
      ...pomodoros("e", 3), // +2
    ];
    const summary = estimationAccuracy(tasks, sessions);
    expect(summary.taskCount).toBe(5);
    expect(summary.tendency).toBe("sobreestimas");
    expect(summary.largestDeviations.map(({ task: t }) => t.id)).toEqual(["b", "a", "d"]);
  });
});
