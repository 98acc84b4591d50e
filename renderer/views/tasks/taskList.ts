// The tasks view's rules apart from the drawing: which tasks a filter shows
// and in what order, how a drop reorders them, what the form stores, and
// the texts of the cards.
import type { TaskProgress } from "../../model/statistics/taskEstimation";
import {
  choosableRecords,
  findRecord,
  flagField,
  numberOr,
  recordsOf,
  textField,
} from "../../model/recordFields";
import type { Project, Task } from "../../model/types";

export type TaskFilter = "activas" | "completadas" | "archivadas";
export const taskFilters: readonly TaskFilter[] = ["activas", "completadas", "archivadas"];

/** The largest estimate the form accepts. */
export const maxEstimate = 999;
export const maxTitleLength = 120;

function orderOf(task: Task): number {
  // A hand-edited file may lack an order; such tasks come after the numbered ones.
  return numberOr(task.order, Number.POSITIVE_INFINITY);
}

function createdText(task: Task): string {
  return textField(task, "createdAt");
}

/**
 * All tasks by `order`, equal orders by creation time compared as text.
 * Entries that are not records are not shown (they stay in the document).
 */
export function displayOrder(tasks: readonly Task[]): Task[] {
  return [...recordsOf(tasks)].sort((a, b) => {
    const byOrder = orderOf(a) - orderOf(b);
    if (byOrder !== 0 && !Number.isNaN(byOrder)) return byOrder;
    const [left, right] = [createdText(a), createdText(b)];
    return left < right ? -1 : left > right ? 1 : 0;
  });
}

export function passesFilter(task: Task, filter: TaskFilter): boolean {
  switch (filter) {
    case "activas":
      return task.status === "pendiente" || task.status === "en curso";
    case "completadas":
      return task.status === "completada";
    case "archivadas":
      return task.status === "archivada";
  }
}

/**
 * The identifiers of every task after dropping one shown task on another:
 * the dragged task takes the target's place among the shown tasks (after it
 * when moved down, before it when moved up) and every other task follows in
 * display order. Null when the drop changes nothing.
 */
export function orderAfterDrop(
  ordered: readonly Task[],
  shown: readonly Task[],
  draggedId: string,
  targetId: string,
): string[] | null {
  const shownIds = shown.map((task) => task.id);
  const from = shownIds.indexOf(draggedId);
  const to = shownIds.indexOf(targetId);
  if (draggedId === targetId || from < 0 || to < 0) return null;
  shownIds.splice(from, 1);
  shownIds.splice(to, 0, draggedId);
  const shownSet = new Set(shownIds);
  return [...shownIds, ...ordered.filter((task) => !shownSet.has(task.id)).map((task) => task.id)];
}

/**
 * The whole order after moving a shown task one place up (-1) or down (+1)
 * by keys: the order a drop on its neighbour gives. Null at either end.
 */
export function orderAfterMove(
  ordered: readonly Task[],
  shown: readonly Task[],
  movedId: string,
  step: -1 | 1,
): string[] | null {
  const from = shown.findIndex((task) => task.id === movedId);
  const neighbour = from < 0 ? undefined : shown[from + step];
  return neighbour ? orderAfterDrop(ordered, shown, movedId, neighbour.id) : null;
}

/** The task shown after `id`, else the one before it: where the focus goes when it leaves. */
export function neighbourId(shown: readonly Task[], id: string): string | null {
  const at = shown.findIndex((task) => task.id === id);
  if (at < 0) return null;
  return (shown[at + 1] ?? shown[at - 1])?.id ?? null;
}

/** What a screen reader is told after a move: the task and where it now stands. */
export function movedText(title: string, position: number, count: number): string {
  return `Tarea «${title}» movida a la posición ${position} de ${count}.`;
}

/** An estimate field's text as stored: none when empty, else its whole part and at least 1. */
export function estimateFromField(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const value = Number(text);
  if (!Number.isFinite(value)) return undefined;
  return Math.max(1, Math.trunc(value));
}

/**
 * One more pomodoro. The form's limit does not hold here: work that goes on
 * past an estimate of 999 is still counted against it, and only the form
 * asks for a figure it accepts before it saves the task again.
 */
export function extendedEstimate(estimate: number): number {
  return Math.max(1, Math.floor(estimate) + 1);
}

/** Whole hours and minutes: "1 h 5 min", "2 h 0 min", "25 min", "0 min". */
export function formatTaskDuration(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  return hours > 0 ? `${hours} h ${minutes} min` : `${minutes} min`;
}

export function hasEstimate(task: Task): task is Task & { estimatedPomodoros: number } {
  return !Number.isNaN(numberOr(task.estimatedPomodoros, Number.NaN));
}

/** "3 sesiones · 1 h 15 min · 3 pomodoros completados de 4". */
export function workLine(task: Task, progress: TaskProgress): string {
  const base = `${progress.sessionCount} sesiones · ${formatTaskDuration(progress.totalDurationSec)} · ${progress.completedPomodoros} pomodoros completados`;
  return hasEstimate(task) ? `${base} de ${task.estimatedPomodoros}` : base;
}

export function deviationText(deviation: number): string {
  if (deviation > 0) return `+${deviation} pomodoros sobre lo estimado`;
  if (deviation < 0) return `${-deviation} pomodoros por debajo de lo estimado`;
  return "En línea con la estimación";
}

/** "Informe (+3)", "Diseño (-2)". */
export function deviationEntry(title: string, deviation: number): string {
  return `${title} (${deviation > 0 ? "+" : ""}${deviation})`;
}

export function deleteQuestion(title: string): string {
  return `¿Eliminar la tarea «${title}»? Las sesiones se conservarán sin asociar a una tarea.`;
}

export function emptyListText(filter: TaskFilter): string {
  return filter === "activas"
    ? "Aún no tienes tareas activas. Añade una arriba para empezar."
    : `No hay tareas ${filter}.`;
}

/** Each word with a capital first letter: "sin datos" → "Sin Datos". */
export function titleCase(text: string): string {
  return text.replace(/(^|\s)(\p{L})/gu, (_match, space: string, letter: string) => {
    return space + letter.toLocaleUpperCase("es");
  });
}

export interface ProjectChoice {
  value: string;
  label: string;
}

export const noProjectLabel = "Sin proyecto";
export const deletedProjectLabel = "Proyecto eliminado";

/**
 * The form's project list: "Sin proyecto", then the projects that are not
 * archived. A task being edited may name a project that is not among them
 * (archived or deleted since); it gets one entry of its own, so the field
 * shows what the task holds and saving does not drop it unasked.
 */
export function projectChoices(projects: readonly Project[], chosenId: string): ProjectChoice[] {
  const choices: ProjectChoice[] = [{ value: "", label: noProjectLabel }];
  for (const project of choosableRecords(projects)) {
    if (!flagField(project, "isArchived")) {
      choices.push({ value: project.id, label: textField(project, "name") });
    }
  }
  if (chosenId !== "" && !choices.some((choice) => choice.value === chosenId)) {
    const kept = findRecord(projects, chosenId);
    choices.push({
      value: chosenId,
      label: kept ? `${textField(kept, "name")} (archivado)` : deletedProjectLabel,
    });
  }
  return choices;
}
