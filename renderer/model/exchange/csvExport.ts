// The CSV export: a byte-order mark so spreadsheets read the file as UTF-8,
// a header of the twelve column names, one quoted line per session, lines
// joined by CRLF and semicolons between the values (the separator that
// spreadsheets in Spanish locales expect, where the comma is the decimal mark).
import { isObject } from "../records";
import type { Project, Session, Task } from "../types";
import type { ExportFilter } from "./exchangeTypes";
import { filterSessions } from "./exportFilter";

export const csvByteOrderMark = "\uFEFF";
export const csvSeparator = ";";
export const csvLineEnd = "\r\n";
export const noProjectName = "Sin proyecto";

export const csvColumns: readonly string[] = [
  "ID",
  "Fecha Inicio",
  "Fecha Fin",
  "Duración (min)",
  "Tipo",
  "Proyecto",
  "Nota",
  "Tarea",
  "Valoración",
  "Distracciones",
  "Nota de concentración",
  "Avisos de distracción",
];

/**
 * A spreadsheet runs a cell that begins with one of these as a formula (or,
 * for an apostrophe, eats the character), so such cells get one leading
 * apostrophe, which the CSV reader removes again.
 */
const formulaStarts = new Set(["=", "+", "-", "@", "\t", "\r", "'"]);

export function guardCell(text: string): string {
  return text !== "" && formulaStarts.has(text[0]) ? `'${text}` : text;
}

function quoted(text: string): string {
  return `"${guardCell(text).replace(/"/g, '""')}"`;
}

function textOf(value: unknown): string {
  if (value === undefined || value === null) return "";
  return typeof value === "string" ? value : String(value);
}

/**
 * Seconds as minutes with one decimal and a decimal comma, halves rounded up:
 * 1500 gives "25,0", 90 gives "1,5", 9 gives "0,2". Counted in tenths of a
 * minute (six seconds), so 9 / 6 = 1.5 rounds up exactly where 0.15 as a
 * binary fraction would round down.
 */
export function formatMinutes(durationSec: unknown): string {
  const seconds = typeof durationSec === "number" ? durationSec : Number(durationSec);
  if (!Number.isFinite(seconds)) return "";
  const tenths = Math.floor(seconds / 6 + 0.5);
  const sign = tenths < 0 ? "-" : "";
  const magnitude = Math.abs(tenths);
  return `${sign}${Math.floor(magnitude / 10)},${magnitude % 10}`;
}

function nameById<T>(records: readonly T[] | undefined, field: "name" | "title") {
  const names = new Map<string, string>();
  for (const record of records ?? []) {
    if (!isObject(record) || typeof record.id !== "string") continue;
    const name = record[field];
    if (typeof name === "string" && !names.has(record.id)) names.set(record.id, name);
  }
  return names;
}

function sessionCells(
  session: Record<string, unknown>,
  projectNames: Map<string, string>,
  taskTitles: Map<string, string>,
): string[] {
  const projectName = projectNames.get(textOf(session.projectId)) ?? "";
  const taskTitle =
    typeof session.taskId === "string" ? (taskTitles.get(session.taskId) ?? "") : "";
  const rating = session.focusRating;
  const distractions = session.distractions;
  const warnings = session.blockerWarnings;
  return [
    textOf(session.id),
    textOf(session.startedAt),
    textOf(session.endedAt),
    formatMinutes(session.durationSec),
    textOf(session.type),
    projectName === "" ? noProjectName : projectName,
    textOf(session.note),
    taskTitle,
    rating === 0 ? "" : textOf(rating),
    distractions === undefined || distractions === null ? "[]" : JSON.stringify(distractions),
    textOf(session.focusNote),
    warnings === undefined || warnings === null ? "0" : textOf(warnings),
  ];
}

/** The CSV export text of the sessions that pass the filter, in their order. */
export function buildCsvExport(
  sessions: readonly Session[],
  projects: readonly Project[],
  tasks?: readonly Task[],
  filter: ExportFilter = {},
): string {
  const projectNames = nameById(projects, "name");
  const taskTitles = nameById(tasks, "title");
  const lines = [csvColumns.join(csvSeparator)];
  for (const session of filterSessions(sessions, filter)) {
    // Only a hand-edited document holds a session that is not a record; it has nothing to export.
    if (!isObject(session)) continue;
    lines.push(sessionCells(session, projectNames, taskTitles).map(quoted).join(csvSeparator));
  }
  return csvByteOrderMark + lines.join(csvLineEnd);
}
