// Checks an imported JSON document before anything of it is saved, and
// brings it to schema version 2. Beyond the session checks, every record
// that a view reads must have the kinds of values the views expect, and the
// settings must keep the kinds the defaults give them: a list saved where a
// flag belongs, or a settings member that is not an object (which the host
// would replace by the defaults, resetting every setting), never gets in.
import { defaultSettings } from "../defaults";
import { isObject } from "../records";
import { isDistractionCategory } from "../types";
import type { ImportValidation, ImportedDocument } from "./exchangeTypes";
import { readDate } from "./csvImport";
import { hostUnreadableProblem } from "./hostReadable";

type JsonObject = Record<string, unknown>;

export const invalidJsonError = "El archivo no contiene un JSON válido (sintaxis corrupta).";
export const notAnObjectError = "El archivo importado no contiene un objeto de datos válido.";
export const missingSchemaError =
  'Falta el campo requerido "schemaVersion" en el archivo importado.';

export function unsupportedSchemaError(version: number): string {
  return `Versión de esquema no compatible: ${String(version)}.`;
}

export function notAListError(member: string): string {
  return `Estructura inválida: la propiedad "${member}" debe ser una lista.`;
}

export function notAnObjectMemberError(member: string, orNull = false): string {
  return `Estructura inválida: la propiedad "${member}" debe ser un objeto${orNull ? " o null" : ""}.`;
}

/** How each list's entries are named in the messages, and what their fields must be. */
interface RecordRules {
  /** "Sesión inválida", "Proyecto inválido", ... */
  invalidAt: string;
  /** "Sesión", "Proyecto", ... followed by the quoted identifier. */
  named: string;
  requiredTexts: readonly string[];
  optionalTexts: readonly string[];
  requiredNumbers: readonly string[];
  optionalNumbers: readonly string[];
}

const projectRules: RecordRules = {
  invalidAt: "Proyecto inválido",
  named: "Proyecto",
  requiredTexts: ["name", "color"],
  optionalTexts: [],
  requiredNumbers: [],
  optionalNumbers: [],
};

const taskRules: RecordRules = {
  invalidAt: "Tarea inválida",
  named: "Tarea",
  requiredTexts: ["title", "status"],
  optionalTexts: [],
  requiredNumbers: [],
  optionalNumbers: ["order", "estimatedPomodoros"],
};

const presetRules: RecordRules = {
  invalidAt: "Preset inválido",
  named: "Preset",
  requiredTexts: ["name"],
  optionalTexts: [],
  requiredNumbers: ["workMin", "shortBreakMin", "longBreakMin", "cycles"],
  optionalNumbers: [],
};

const sessionRules: RecordRules = {
  invalidAt: "Sesión inválida",
  named: "Sesión",
  requiredTexts: ["type"],
  optionalTexts: ["note", "focusNote"],
  requiredNumbers: [],
  optionalNumbers: [],
};

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function missingIdError(rules: RecordRules, position: number): string {
  return `${rules.invalidAt} en posición ${position}: falta el identificador "id".`;
}

function fieldError(rules: RecordRules, id: string, field: string, kind: string): string {
  return `${rules.named} "${id}": el campo "${field}" debe ser ${kind}.`;
}

/** The first problem of one record's field kinds, or null. */
function recordFieldProblem(rules: RecordRules, record: JsonObject, id: string): string | null {
  for (const field of rules.requiredTexts) {
    if (typeof record[field] !== "string") return fieldError(rules, id, field, "un texto");
  }
  for (const field of rules.optionalTexts) {
    if (field in record && typeof record[field] !== "string") {
      return fieldError(rules, id, field, "un texto");
    }
  }
  for (const field of rules.requiredNumbers) {
    if (!isFiniteNumber(record[field])) return fieldError(rules, id, field, "un número finito");
  }
  for (const field of rules.optionalNumbers) {
    if (field in record && !isFiniteNumber(record[field])) {
      return fieldError(rules, id, field, "un número finito");
    }
  }
  // A number too large for JSON's doubles reads as Infinity, which no view can count with.
  for (const [field, value] of Object.entries(record)) {
    if (typeof value === "number" && !Number.isFinite(value)) {
      return fieldError(rules, id, field, "un número finito");
    }
  }
  return null;
}

/** The first problem of a list of records that need a text identifier, or null. */
function recordListProblem(list: unknown[], rules: RecordRules): string | null {
  for (let position = 0; position < list.length; position += 1) {
    const record = list[position];
    if (!isObject(record) || typeof record.id !== "string" || record.id === "") {
      return missingIdError(rules, position);
    }
    const problem = recordFieldProblem(rules, record, record.id);
    if (problem) return problem;
  }
  return null;
}

function isDistractionList(value: unknown): boolean {
  return (
    Array.isArray(value) &&
    value.every(
      (entry) =>
        isObject(entry) &&
        typeof entry.at === "string" &&
        readDate(entry.at) !== null &&
        isDistractionCategory(entry.category),
    )
  );
}

/** The session checks, in the order their messages are promised. */
function sessionProblem(session: unknown, position: number): string | null {
  if (!isObject(session) || typeof session.id !== "string" || session.id === "") {
    return missingIdError(sessionRules, position);
  }
  const named = `Sesión "${session.id}"`;
  if (readDate(session.startedAt) === null) return `${named}: fecha de inicio inválida.`;
  const duration = session.durationSec;
  if (!isFiniteNumber(duration) || duration <= 0) return `${named}: duración en segundos inválida.`;
  if ("taskId" in session && typeof session.taskId !== "string") {
    return `${named}: la tarea asociada no es válida.`;
  }
  if ("focusRating" in session) {
    const rating = session.focusRating;
    if (!Number.isInteger(rating) || (rating as number) < 1 || (rating as number) > 5) {
      return `${named}: la valoración debe estar entre 1 y 5.`;
    }
  }
  if ("blockerWarnings" in session) {
    const warnings = session.blockerWarnings;
    if (!Number.isInteger(warnings) || (warnings as number) < 0) {
      return `${named}: el número de avisos debe ser un entero no negativo.`;
    }
  }
  if ("distractions" in session && !isDistractionList(session.distractions)) {
    return `${named}: la lista de distracciones no es válida.`;
  }
  return recordFieldProblem(sessionRules, session, session.id);
}

/** The kind each known setting must keep, from the defaults and the three optional ones. */
function settingKinds(): Map<string, "boolean" | "number" | "string" | "list"> {
  const kinds = new Map<string, "boolean" | "number" | "string" | "list">();
  const known: JsonObject = {
    ...defaultSettings(),
    streakMinMinutes: 25,
    enableGlobalShortcuts: false,
    globalPlayPauseShortcut: "",
  };
  for (const [key, value] of Object.entries(known)) {
    if (Array.isArray(value)) kinds.set(key, "list");
    else kinds.set(key, typeof value as "boolean" | "number" | "string");
  }
  return kinds;
}

const kindNames = {
  boolean: "un valor verdadero o falso",
  number: "un número finito",
  string: "un texto",
  list: "una lista de textos",
} as const;

function settingsProblem(settings: unknown): string | null {
  if (settings === undefined || settings === null) return null;
  if (!isObject(settings)) return notAnObjectMemberError("settings");
  for (const [key, kind] of settingKinds()) {
    if (!(key in settings)) continue;
    const value = settings[key];
    const fits =
      kind === "list"
        ? Array.isArray(value) && value.every((entry) => typeof entry === "string")
        : kind === "number"
          ? isFiniteNumber(value)
          : typeof value === kind;
    if (!fits) return `Ajuste "${key}" inválido: debe ser ${kindNames[kind]}.`;
  }
  return null;
}

const timerTexts = ["type", "status", "projectId", "presetId", "note"] as const;

function activeTimerProblem(timer: unknown): string | null {
  if (timer === undefined || timer === null) return null;
  if (!isObject(timer)) return notAnObjectMemberError("activeTimer", true);
  for (const field of timerTexts) {
    if (field in timer && typeof timer[field] !== "string") {
      return `Temporizador activo inválido: el campo "${field}" debe ser un texto.`;
    }
  }
  for (const [field, value] of Object.entries(timer)) {
    if (typeof value === "number" && !Number.isFinite(value)) {
      return `Temporizador activo inválido: el campo "${field}" debe ser un número finito.`;
    }
  }
  if ("distractions" in timer && !isDistractionList(timer.distractions)) {
    return "Temporizador activo inválido: la lista de distracciones no es válida.";
  }
  return null;
}

function parse(text: string): { value: unknown } | null {
  try {
    return { value: JSON.parse(text) };
  } catch {
    return null;
  }
}

/** The document of an imported JSON file, upgraded to schema version 2, or its first problem. */
export function validateImportJson(text: string): ImportValidation {
  const parsed = typeof text === "string" ? parse(text) : null;
  if (parsed === null) return { valid: false, error: invalidJsonError };
  const document = parsed.value;
  if (typeof document !== "object" || document === null) {
    return { valid: false, error: notAnObjectError };
  }
  const unreadable = hostUnreadableProblem(document);
  if (unreadable !== null) return { valid: false, error: unreadable };
  const file = document as JsonObject;
  const version = file.schemaVersion;
  if (typeof version !== "number") return { valid: false, error: missingSchemaError };
  if (!Number.isInteger(version) || version < 1 || version > 2) {
    return { valid: false, error: unsupportedSchemaError(version) };
  }
  for (const member of ["projects", "sessions"]) {
    if (!Array.isArray(file[member])) return { valid: false, error: notAListError(member) };
  }
  if ("tasks" in file && !Array.isArray(file.tasks)) {
    return { valid: false, error: notAListError("tasks") };
  }
  const projects = file.projects as unknown[];
  const sessions = file.sessions as unknown[];
  const tasks = Array.isArray(file.tasks) ? file.tasks : [];
  const presets = Array.isArray(file.presets) ? file.presets : [];

  for (let position = 0; position < sessions.length; position += 1) {
    const problem = sessionProblem(sessions[position], position);
    if (problem) return { valid: false, error: problem };
  }
  const problem =
    recordListProblem(projects, projectRules) ??
    recordListProblem(tasks, taskRules) ??
    recordListProblem(presets, presetRules) ??
    settingsProblem(file.settings) ??
    activeTimerProblem(file.activeTimer);
  if (problem) return { valid: false, error: problem };

  const data: JsonObject = {
    ...file,
    schemaVersion: 2,
    tasks,
    projects,
    sessions,
    presets,
    settings: isObject(file.settings) ? file.settings : {},
    activeTimer: file.activeTimer === undefined ? null : file.activeTimer,
  };
  return { valid: true, data: data as ImportedDocument };
}
