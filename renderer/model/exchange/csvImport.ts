// Reads a CSV export back into sessions. Columns are taken by position, in
// the order the export writes them; the header is not otherwise read.
import { isObject } from "../records";
import {
  isDistractionCategory,
  isPhaseType,
  type Distraction,
  type Project,
  type Session,
  type Task,
} from "../types";
import { defaultProjectId } from "../ids";
import type { CsvImportResult } from "./exchangeTypes";
import { detectSeparator, readCsvRecords, unguardCell } from "./csvReader";

export const csvEmptyError = "El archivo CSV está vacío o solo contiene cabeceras.";
export const csvNoSessionError = "El archivo CSV no contiene ninguna sesión válida.";

const maxCountedDistractions = 100;

export interface CsvImportOptions {
  /** Epoch milliseconds, for the identifiers of rows without one. */
  now?: () => number;
}

/** A date the page can read, from a non-empty text; null otherwise. */
export function readDate(value: unknown): Date | null {
  if (typeof value !== "string" || value.trim() === "") return null;
  const time = Date.parse(value);
  return Number.isNaN(time) ? null : new Date(time);
}

/** The leading decimal number of a text, with its first comma read as the decimal point. */
function leadingMinutes(text: string): number {
  const match = /^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?/.exec(text.replace(",", "."));
  return match ? Number(match[0]) : Number.NaN;
}

function wholeNumber(text: string): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  return Number.isInteger(value) ? value : null;
}

/** Entries of a JSON list that are real distractions, or a count turned into that many. */
function readDistractions(text: string, startedAt: string): Distraction[] {
  if (text === "") return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  if (Array.isArray(parsed)) {
    return parsed.filter(
      (entry): entry is Distraction =>
        isObject(entry) && readDate(entry.at) !== null && isDistractionCategory(entry.category),
    );
  }
  const count = Number(text);
  if (!Number.isFinite(count)) return [];
  const made = Math.trunc(Math.min(maxCountedDistractions, Math.max(0, count)));
  return Array.from({ length: made }, () => ({ at: startedAt, category: "otra" as const }));
}

function idByName<T>(records: readonly T[] | undefined, field: "name" | "title", wanted: string) {
  const key = wanted.trim().toLowerCase();
  if (key === "") return undefined;
  for (const record of records ?? []) {
    if (!isObject(record) || typeof record.id !== "string") continue;
    const name = record[field];
    if (typeof name === "string" && name.trim().toLowerCase() === key) return record.id;
  }
  return undefined;
}

function firstProjectId(projects: readonly Project[]): string {
  const first = projects.find((project) => isObject(project) && typeof project.id === "string");
  return first?.id ?? defaultProjectId;
}

function readRow(
  fields: string[],
  row: number,
  projects: readonly Project[],
  tasks: readonly Task[] | undefined,
  nowMs: number,
): Session | null {
  const field = (position: number) => unguardCell(fields[position - 1] ?? "");
  const start = readDate(field(2));
  const minutes = leadingMinutes(field(4));
  if (start === null || !Number.isFinite(minutes) || minutes <= 0) return null;
  const durationSec = Math.floor(minutes * 60 + 0.5);
  const computedEnd = new Date(start.getTime() + durationSec * 1000);
  // A session must last at least a second, and its end must be a real date.
  if (durationSec <= 0 || Number.isNaN(computedEnd.getTime())) return null;

  const startedAt = start.toISOString();
  const givenEnd = readDate(field(3));
  const end = givenEnd !== null && givenEnd.getTime() > start.getTime() ? givenEnd : computedEnd;
  const type = field(5);
  const rating = wholeNumber(field(9));
  const warnings = wholeNumber(field(12));

  const session: Record<string, unknown> = {
    id: field(1) !== "" ? field(1) : `csv_${nowMs}_${row}`,
    projectId: idByName(projects, "name", field(6)) ?? firstProjectId(projects),
    startedAt,
    endedAt: end.toISOString(),
    durationSec,
    type: isPhaseType(type) ? type : "pomodoro",
  };
  if (field(7) !== "") session.note = field(7);
  const taskId = idByName(tasks, "title", field(8));
  if (taskId !== undefined) session.taskId = taskId;
  if (rating !== null && rating >= 1 && rating <= 5) session.focusRating = rating;
  if (field(11) !== "") session.focusNote = field(11);
  session.distractions = readDistractions(field(10), startedAt);
  session.blockerWarnings = warnings !== null && warnings >= 0 ? warnings : 0;
  return session as unknown as Session;
}

/** The sessions of a CSV file in file order, or the reason none could be read. */
export function parseCsvImport(
  text: string,
  projects: readonly Project[],
  tasks?: readonly Task[],
  options: CsvImportOptions = {},
): CsvImportResult {
  const separator = detectSeparator(text);
  const records = readCsvRecords(text, separator).filter((record) => !record.blank);
  if (records.length < 2) return { error: csvEmptyError };
  const nowMs = (options.now ?? Date.now)();
  const validSessions: Session[] = [];
  records.forEach((record, row) => {
    if (row === 0 || record.fields.length < 4) return;
    const session = readRow(record.fields, row, projects, tasks, nowMs);
    if (session) validSessions.push(session);
  });
  // Replacing the history with nothing because no row could be read would lose it all.
  if (validSessions.length === 0) return { error: csvNoSessionError };
  return { validSessions };
}
