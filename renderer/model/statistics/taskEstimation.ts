// Each task's estimate of pomodoros against the pomodoros recorded for it,
// and how well the estimates hold up across tasks.
import { roundPercent, roundTo } from "../decimalRounding";
import { changeOf, keptBack } from "../listChanges";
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
  return addUpTasks(sessions, new Map(), null);
}

/** The task a session's work counts for, or null. */
function countedTask(session: unknown): string | null {
  return isWorkSession(session) && typeof session.taskId === "string" ? session.taskId : null;
}

/** Adds the work of the sessions to `totals`, only for the tasks in `only` when given. */
function addUpTasks(
  sessions: readonly Session[],
  totals: Map<string, TaskSessionTotals>,
  only: ReadonlySet<string> | null,
): Map<string, TaskSessionTotals> {
  for (const session of sessions) {
    const taskId = countedTask(session);
    if (taskId === null || (only !== null && !only.has(taskId))) continue;
    let entry = totals.get(taskId);
    if (!entry) {
      entry = { ...noSessions };
      totals.set(taskId, entry);
    }
    entry.sessionCount += 1;
    entry.totalDurationSec += recordedSeconds(session);
    // Every recorded pomodoro counts as one, skipped or cancelled ones included.
    if (session.type === "pomodoro") entry.completedPomodoros += 1;
  }
  return totals;
}

const keptTotals = new WeakMap<readonly unknown[], ReadonlyMap<string, TaskSessionTotals>>();

/**
 * The same totals, kept with the list, for a view that draws them on every
 * change of the list (to be read, not changed). A list the store made from
 * another by adding, editing or deleting sessions gets the other's totals
 * with only the tasks of those sessions counted again, in one walk.
 */
export function taskSessionTotalsOf(
  sessions: readonly Session[],
): ReadonlyMap<string, TaskSessionTotals> {
  return totalsThroughChanges(sessions, 0) ?? keepTotals(sessions, taskSessionTotals(sessions));
}

/** How many changes back kept totals are looked for, when lists were made without being asked. */
// As far back as a list holds the lists it was made from.
const longestChain = keptBack;

function keepTotals(
  sessions: readonly Session[],
  totals: ReadonlyMap<string, TaskSessionTotals>,
): ReadonlyMap<string, TaskSessionTotals> {
  keptTotals.set(sessions, totals);
  return totals;
}

/** The totals made through the store's changes from kept ones, or null when there are none. */
function totalsThroughChanges(
  sessions: readonly Session[],
  depth: number,
): ReadonlyMap<string, TaskSessionTotals> | null {
  const known = keptTotals.get(sessions);
  if (known) return known;
  const change = changeOf(sessions);
  if (!change || depth >= longestChain) return null;
  const base = totalsThroughChanges(change.from as Session[], depth + 1);
  if (!base) return null;
  const touched = new Set<string>();
  for (const position of change.removed) {
    const taskId = countedTask(change.from[position]);
    if (taskId !== null) touched.add(taskId);
  }
  for (const position of change.added) {
    const taskId = countedTask(sessions[position]);
    if (taskId !== null) touched.add(taskId);
  }
  if (touched.size === 0) return keepTotals(sessions, base);
  const next = new Map(base);
  for (const taskId of touched) next.delete(taskId);
  return keepTotals(sessions, addUpTasks(sessions, next, touched));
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
  return estimationAccuracyOf(tasks, taskSessionTotals(sessions));
}

/** The same from the totals of the sessions per task, for a caller that keeps them. */
export function estimationAccuracyOf(
  tasks: readonly Task[],
  totals: ReadonlyMap<string, TaskSessionTotals>,
): EstimationSummary {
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
