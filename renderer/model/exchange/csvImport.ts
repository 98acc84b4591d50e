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

/** The refusal of a file whose quote, opened on a line, is never closed. */
export function csvOpenQuoteError(line: number): string {
  return `El archivo CSV tiene unas comillas sin cerrar: se abren en la fila ${line} y siguen hasta el final del archivo. No se ha importado nada.`;
}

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

// Numbers in a CSV file are read in decimal notation only: digits, an
// optional sign and a decimal comma or point. JavaScript's own reading would
// also take "0x3", "0b1", "1e2" or "Infinity", which no spreadsheet writes
// and no person means as a count of minutes.
const decimalNumber = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)/;

/** The value of a decimal number written alone in a text (blanks around it allowed); NaN otherwise. */
function readDecimal(text: string): number {
  const trimmed = text.trim();
  const match = decimalNumber.exec(trimmed);
  return match && match[0].length === trimmed.length
    ? Number(match[0].replace(",", "."))
    : Number.NaN;
}

/**
 * The decimal number a text starts with, when what follows it is nothing or
 * begins with a blank: "12,5 min" is 12.5 minutes, while "1e2" and "0x3" are
 * no number at all rather than 1 and 0.
 */
function leadingMinutes(text: string): number {
  const trimmed = text.trimStart();
  const match = decimalNumber.exec(trimmed);
  if (!match) return Number.NaN;
  const rest = trimmed.slice(match[0].length);
  return rest === "" || /^\s/.test(rest) ? Number(match[0].replace(",", ".")) : Number.NaN;
}

function wholeNumber(text: string): number | null {
  const value = readDecimal(text);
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
  const count = readDecimal(text);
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
    // An identifier of blanks alone (quoted, so the reader kept them) identifies nothing.
    id: field(1).trim() !== "" ? field(1) : `csv_${nowMs}_${row}`,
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
  const reading = readCsvRecords(text, separator);
  // Whatever the rows before it hold, a damaged file is not half imported.
  if (reading.openQuoteLine !== null) return { error: csvOpenQuoteError(reading.openQuoteLine) };
  const records = reading.records.filter((record) => !record.blank);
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
