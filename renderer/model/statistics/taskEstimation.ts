// Each task's estimate of pomodoros against the pomodoros recorded for it,
// and how well the estimates hold up across tasks.
import { roundPercent, roundTo } from "../decimalRounding";
import { isObject } from "../records";
import { isWorkSession, recordedSeconds } from "./statisticsWork";
import type { Session, Task } from "../types";

export interface TaskProgress {
  totalDurationSec: number;
  sessionCount: number;
  completedPomodoros: number;
  /** Completed minus estimated; 0 without an estimate. */
  deviationPomodoros: number;
  /** 0 to 100. */
  progressPercent: number;
  estimateReached: boolean;
  overEstimate: boolean;
}

export type EstimationTendency = "sin datos" | "infraestimas" | "sobreestimas" | "equilibrada";

export interface TaskDeviation {
  task: Task;
  progress: TaskProgress;
}

export interface EstimationSummary {
  taskCount: number;
  averageAccuracyPercent: number | null;
  tendency: EstimationTendency;
  /** At most three, largest deviation first. */
  largestDeviations: TaskDeviation[];
}

/** What the work sessions of one task add up to. */
export interface TaskSessionTotals {
  totalDurationSec: number;
  sessionCount: number;
  completedPomodoros: number;
}

const noSessions: TaskSessionTotals = {
  totalDurationSec: 0,
  sessionCount: 0,
  completedPomodoros: 0,
};

/**
 * Totals of the work sessions per task id, in one walk over the sessions. A
 * view that shows many tasks builds this once per render and reads each
 * task's progress from it, instead of walking every session per task.
 */
export function taskSessionTotals(sessions: readonly Session[]): Map<string, TaskSessionTotals> {
  const totals = new Map<string, TaskSessionTotals>();
  for (const session of sessions) {
    if (!isWorkSession(session) || typeof session.taskId !== "string") continue;
    let entry = totals.get(session.taskId);
    if (!entry) {
      entry = { ...noSessions };
      totals.set(session.taskId, entry);
    }
    entry.sessionCount += 1;
    entry.totalDurationSec += recordedSeconds(session);
    // Every recorded pomodoro counts as one, skipped or cancelled ones included.
    if (session.type === "pomodoro") entry.completedPomodoros += 1;
  }
  return totals;
}

function estimateOf(task: Task): number | null {
  const estimate: unknown = task.estimatedPomodoros;
  return typeof estimate === "number" && Number.isFinite(estimate) ? estimate : null;
}

/** A task's progress from the totals of its sessions (none when absent). */
export function progressFromTotals(
  task: Task,
  totals: TaskSessionTotals = noSessions,
): TaskProgress {
  const completed = totals.completedPomodoros;
  const estimate = estimateOf(task);
  const positive = estimate !== null && estimate > 0;
  return {
    totalDurationSec: roundTo(totals.totalDurationSec),
    sessionCount: totals.sessionCount,
    completedPomodoros: completed,
    deviationPomodoros: estimate === null ? 0 : completed - estimate,
    progressPercent: positive ? Math.min(100, roundPercent(completed / estimate)) : 0,
    estimateReached: positive && completed >= estimate,
    overEstimate: positive && completed > estimate,
  };
}

export function taskProgress(task: Task, sessions: readonly Session[]): TaskProgress {
  return progressFromTotals(task, taskSessionTotals(sessions).get(task.id));
}

/**
 * Accuracy of one task is 1 − |completed − estimate| ÷ max(completed,
 * estimate); the tendency follows the mean deviation. Only tasks with an
 * estimate above 0 and at least one pomodoro take part.
 */
export function estimationAccuracy(
  tasks: readonly Task[],
  sessions: readonly Session[],
): EstimationSummary {
  const totals = taskSessionTotals(sessions);
  const candidates: TaskDeviation[] = [];
  let accuracySum = 0;
  let deviationSum = 0;
  for (const task of tasks) {
    if (!isObject(task)) continue;
    const estimate = estimateOf(task);
    const progress = progressFromTotals(task, totals.get(task.id));
    const completed = progress.completedPomodoros;
    if (estimate === null || estimate <= 0 || completed < 1) continue;
    candidates.push({ task, progress });
    accuracySum += 1 - Math.abs(completed - estimate) / Math.max(completed, estimate);
    deviationSum += progress.deviationPomodoros;
  }
  if (candidates.length === 0) {
    return {
      taskCount: 0,
      averageAccuracyPercent: null,
      tendency: "sin datos",
      largestDeviations: [],
    };
  }
  const meanDeviation = deviationSum / candidates.length;
  const tendency: EstimationTendency =
    meanDeviation > 0 ? "infraestimas" : meanDeviation < 0 ? "sobreestimas" : "equilibrada";
  // Stable sort: equal deviations keep task-list order.
  const largestDeviations = [...candidates]
    .sort(
      (a, b) => Math.abs(b.progress.deviationPomodoros) - Math.abs(a.progress.deviationPomodoros),
    )
    .slice(0, 3);
  return {
    taskCount: candidates.length,
    averageAccuracyPercent: roundPercent(accuracySum / candidates.length),
    tendency,
    largestDeviations,
  };
}
