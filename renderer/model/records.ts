// Pure operations on records that the data store builds on. Records may come
// from hand-edited or imported files, so every reader here tolerates list
// elements that are not objects and fields of the wrong type.
import { isRecord } from "./recordFields";
import type { ActiveTimer, Task } from "./types";

/** A list element that is a record (see recordFields.ts, which every reader shares). */
export function isObject(value: unknown): value is Record<string, unknown> {
  return isRecord(value);
}

/** A copy without the keys whose value is undefined: optional fields are absent, never undefined. */
export function withoutUndefined<T extends object>(record: T): T {
  const copy = { ...record } as Record<string, unknown>;
  for (const key of Object.keys(copy)) {
    if (copy[key] === undefined) delete copy[key];
  }
  return copy as T;
}

/**
 * The record with the changes laid over it: named fields replace the old
 * values, a field named without a value is removed, every other field
 * (including ones this page does not know) stays. The identifier never
 * changes, since references and list lookups rely on it.
 */
export function layOver<T extends object>(record: T, changes: Partial<T>): T {
  const merged = withoutUndefined({ ...record, ...changes });
  if ("id" in record) (merged as Record<string, unknown>).id = (record as { id: unknown }).id;
  return merged;
}

/** Whether a list element is the record with this identifier. */
export function hasId(record: unknown, id: string): boolean {
  return isObject(record) && record.id === id;
}

/** One more than the largest numeric `order` (0 for none); orders that are not finite numbers are ignored. */
export function nextTaskOrder(tasks: readonly Task[]): number {
  let largest: number | null = null;
  for (const task of tasks) {
    const order: unknown = isObject(task) ? task.order : undefined;
    if (typeof order === "number" && Number.isFinite(order)) {
      largest = largest === null ? order : Math.max(largest, order);
    }
  }
  return largest === null ? 0 : largest + 1;
}

/** The record without its `taskId` when it names the given task; otherwise the same object. */
export function withoutTaskReference<T>(record: T, taskId: string): T {
  if (!isObject(record) || record.taskId !== taskId) return record;
  const copy = { ...record };
  delete copy.taskId;
  return copy as T;
}

/**
 * Whether a stored active timer is offered for recovery: any record whose
 * status is not "idle". Whatever of it is missing or unusable (a
 * hand-edited or older file) is restored with the recovery's defaults, so a
 * phase that was under way is never dropped without a question.
 */
export function isRecoverableTimer(value: unknown): value is ActiveTimer {
  return isObject(value) && value.status !== "idle";
}
