// The task the tests of the tasks view and its list logic start from.
import type { Task } from "../../model/types";

/** A pending task titled with its id, at `order` in the list, unless `fields` say otherwise. */
export function task(id: string, order: number, fields: Partial<Task> = {}): Task {
  return {
    id,
    title: id,
    status: "pendiente",
    createdAt: "2026-01-01T00:00:00.000Z",
    completedAt: null,
    order,
    ...fields,
  };
}
