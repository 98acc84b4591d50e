// The texts of the day detail: its title, the distribution's legend and
// what each session row says about focus, distractions and warnings.
import { formatDuration, monthNames, parseDateKey } from "../../model/calendar/calendar";
import {
  findRecord,
  isRecord,
  listField,
  nonEmptyTextField,
  numberField,
  positiveNumberField,
  textField,
} from "../../model/recordFields";
import { defaultDistractionCategory, type Session, type Task } from "../../model/types";

export const weekdayNames: readonly string[] = [
  "Domingo",
  "Lunes",
  "Martes",
  "Miércoles",
  "Jueves",
  "Viernes",
  "Sábado",
];

export const noSessionsText = "No hay sesiones registradas en este día.";

/** "Viernes, 7 de Marzo de 2025"; empty for a key that names no date. */
export function dayTitle(dateKey: string): string {
  const day = parseDateKey(dateKey);
  if (Number.isNaN(day.getTime())) return "";
  return `${weekdayNames[day.getDay()]}, ${day.getDate()} de ${monthNames[day.getMonth()]} de ${day.getFullYear()}`;
}

/** A share's legend figure: "1h 30m (60%)". */
export function shareText(durationSec: number, percentage: number): string {
  return `${formatDuration(durationSec)} (${Math.round(percentage)}%)`;
}

/** A segment's tooltip: "Alfa: 60%". */
export function segmentTooltip(projectName: string, percentage: number): string {
  return `${projectName}: ${Math.round(percentage)}%`;
}

/** The title of the task a session names, whatever its status; none when it is gone. */
export function taskTitleOf(session: Session, tasks: readonly Task[]): string | undefined {
  const task = findRecord(tasks, nonEmptyTextField(session, "taskId"));
  return task && typeof task.title === "string" ? task.title : undefined;
}

/** "Concentración: 4/5 · nota", or null when the session has neither a rating nor a note. */
export function focusText(session: Session): string | null {
  const rating = numberField(session, "focusRating", Number.NaN);
  const note = nonEmptyTextField(session, "focusNote") ?? undefined;
  if (Number.isNaN(rating) && note === undefined) return null;
  const parts = [Number.isNaN(rating) ? undefined : `${rating}/5`, note].filter(
    (part) => part !== undefined,
  );
  return `Concentración: ${parts.join(" · ")}`;
}

export interface DistractionSummary {
  /** "3 distracciones · ruido, móvil". */
  text: string;
  /** Every category in order: "ruido, ruido, móvil". */
  tooltip: string;
}

/** The distraction line of a row, or null without distractions. */
export function distractionSummary(session: Session): DistractionSummary | null {
  const list = listField(session, "distractions");
  if (list.length === 0) return null;
  const categories = list.map((item) =>
    isRecord(item)
      ? textField(item, "category") || defaultDistractionCategory
      : defaultDistractionCategory,
  );
  const distinct = [...new Set(categories)];
  const noun = categories.length === 1 ? "distracción" : "distracciones";
  return {
    text: `${categories.length} ${noun} · ${distinct.join(", ")}`,
    tooltip: categories.join(", "),
  };
}

/** "Avisos de aplicaciones a evitar: 2", or null when there were none. */
export function warningsText(session: Session): string | null {
  const count = positiveNumberField(session, "blockerWarnings", 0);
  return count > 0 ? `Avisos de aplicaciones a evitar: ${count}` : null;
}
