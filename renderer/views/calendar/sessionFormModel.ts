// The session form's values, its checks and the record it saves. The form
// component only renders these and passes on what the user changes.
import { localDate, toDateKey } from "../../model/calendar/calendar";
import {
  choosableRecords,
  findRecord,
  flagField,
  instantField,
  isRecord,
  listField,
  nonEmptyTextField,
  numberField,
  textField,
} from "../../model/recordFields";
import { localClockText } from "./calendarViewModel";
import {
  defaultDistractionCategory,
  distractionCategories,
  type Distraction,
  type DistractionCategory,
  type Project,
  type Session,
  type Task,
} from "../../model/types";

export interface SessionFormValues {
  projectId: string;
  /** Empty for "Sin tarea". */
  taskId: string;
  /** Date key of the start; empty when the field was emptied. */
  dateKey: string;
  /** "HH:MM", 24-hour; empty when the field was emptied. */
  startTime: string;
  /** Minutes as typed; an emptied field is the empty text. */
  durationText: string;
  /** A session type; an imported record may hold another text, or none (empty). */
  type: string;
  note: string;
  /** Empty for "Sin valorar". */
  focusRating: string;
  focusNote: string;
  distractionCount: number;
  distractionCategory: string;
  blockerWarnings: number;
}

export const sessionTypeOptions: readonly { value: string; label: string }[] = [
  { value: "pomodoro", label: "Pomodoro (Trabajo)" },
  { value: "shortBreak", label: "Descanso Corto" },
  { value: "longBreak", label: "Descanso Largo" },
  { value: "stopwatch", label: "Cronómetro Libre" },
  { value: "countdown", label: "Cuenta Atrás" },
];

export const quickDurations: readonly number[] = [25, 50, 60, 90];

export const maxDurationMin = 720;
export const maxDistractions = 100;
export const maxBlockerWarnings = 9999;
export const focusNoteMaxLength = 500;

export const errorTexts = {
  noProject: "Selecciona un proyecto.",
  noDuration: "La duración debe ser mayor a 0 minutos.",
  invalidStart: "Fecha u hora de inicio inválida.",
  futureStart: "No se pueden registrar sesiones con fecha u hora futura.",
  skippedStart: "La hora de inicio no existe ese día por el cambio de hora.",
} as const;

export const overlapText =
  "Aviso: El horario seleccionado se solapa con otra sesión ya registrada.";
export const deleteQuestion = "¿Estás seguro de que deseas eliminar esta sesión del historial?";

function isArchived(project: Project): boolean {
  return flagField(project, "isArchived");
}

/** The values of a new session: the first open project, the given day at the current time, 25 minutes. */
export function newSessionValues(
  projects: readonly Project[],
  initialDate: Date | undefined,
  now: Date,
): SessionFormValues {
  const records = choosableRecords(projects);
  const project = records.find((candidate) => !isArchived(candidate)) ?? records[0];
  const day = initialDate && !Number.isNaN(initialDate.getTime()) ? initialDate : now;
  return {
    projectId: project?.id ?? "",
    taskId: "",
    dateKey: toDateKey(day),
    startTime: localClockText(now),
    durationText: "25",
    type: "pomodoro",
    note: "",
    focusRating: "",
    focusNote: "",
    distractionCount: 0,
    distractionCategory: defaultDistractionCategory,
    blockerWarnings: 0,
  };
}

/** The values of a recorded session, as the form loads them. */
export function editedSessionValues(session: Session): SessionFormValues {
  const startMs = instantField(session, "startedAt");
  const start = Number.isNaN(startMs) ? null : new Date(startMs);
  const distractions = listField(session, "distractions");
  const first = distractions[0];
  const firstCategory = isRecord(first) ? textField(first, "category") : "";
  // A stored text such as "1500" is not read as a number: the field starts empty instead.
  const duration = numberField(session, "durationSec", Number.NaN);
  const rating = numberField(session, "focusRating", Number.NaN);
  return {
    projectId: textField(session, "projectId"),
    taskId: textField(session, "taskId"),
    dateKey: start ? toDateKey(start) : "",
    startTime: start ? localClockText(start) : "",
    durationText: Number.isNaN(duration) ? "" : String(Math.round(duration / 60)),
    type: textField(session, "type"),
    note: textField(session, "note"),
    focusRating: Number.isNaN(rating) ? "" : String(rating),
    focusNote: textField(session, "focusNote"),
    distractionCount: distractions.length,
    distractionCategory: firstCategory || defaultDistractionCategory,
    blockerWarnings: numberField(session, "blockerWarnings", 0),
  };
}

/**
 * An edited session as the form loaded it: the values its fields started
 * with, and its start and length as recorded. The fields show whole minutes;
 * while the user leaves the date and time, or the length, as they were, the
 * recorded instant or seconds are what is saved, so an edit of the note
 * moves nothing in time. The date and time of a start in the hour that an
 * autumn clock change repeats are shown alike for both of its occurrences:
 * only the recorded instant says which one it was.
 */
export interface LoadedSession {
  values: SessionFormValues;
  /** Milliseconds since the Unix epoch; NaN when the record has no start that reads. */
  startMs: number;
  /** NaN when the record has no length that reads. */
  durationSec: number;
}

export function loadSession(session: Session): LoadedSession {
  return {
    values: editedSessionValues(session),
    startMs: instantField(session, "startedAt"),
    durationSec: numberField(session, "durationSec", Number.NaN),
  };
}

/** The minutes the duration field holds; an emptied field counts as 0. */
export function durationMinutes(values: SessionFormValues): number {
  const text = values.durationText.trim();
  if (text === "") return 0;
  const minutes = Number(text);
  return Number.isFinite(minutes) ? minutes : 0;
}

/** Upper limits of the number fields. */
export interface FieldLimits {
  durationMin: number;
  distractions: number;
  blockerWarnings: number;
}

/**
 * The number fields' upper limits. An edited session may hold more than a
 * hand-entered one can (a stopwatch left running for 13 hours, a long list
 * of distractions, an imported count of warnings); its own loaded values
 * are accepted, so a new note or project can be saved without cutting it.
 */
export function fieldLimits(loaded: SessionFormValues | null | undefined): FieldLimits {
  const loadedMinutes = loaded ? durationMinutes(loaded) : 0;
  return {
    durationMin: Math.max(maxDurationMin, loadedMinutes),
    distractions: Math.max(maxDistractions, loaded?.distractionCount ?? 0),
    blockerWarnings: Math.max(maxBlockerWarnings, loaded?.blockerWarnings ?? 0),
  };
}

/** A typed number kept within 0 and the limit; what is not a number is 0. */
export function clampCount(typed: string, limit: number): number {
  const value = Number(typed);
  if (typed.trim() === "" || !Number.isFinite(value)) return 0;
  return Math.min(limit, Math.max(0, value));
}

/** The start the date and time fields name, or the error text of why they name none. */
export type StartReading = { start: Date } | { error: string };

/**
 * The local start the date and time fields name, at a whole minute. A time
 * that the clock skips that day (the hour it moves forward in spring) names
 * no start: the platform would move it an hour on without a word.
 */
export function readSessionStart(dateKey: string, startTime: string): StartReading {
  const invalid = { error: errorTexts.invalidStart };
  const date = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(dateKey);
  const time = /^(\d{2}):(\d{2})(?::\d{2}(?:\.\d+)?)?$/.exec(startTime);
  if (!date || !time) return invalid;
  const [year, month, day] = [Number(date[1]), Number(date[2]), Number(date[3])];
  const [hours, minutes] = [Number(time[1]), Number(time[2])];
  if (month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 || minutes > 59) return invalid;
  const start = localDate(year, month - 1, day, hours, minutes);
  // 31 February would roll over into March: that is not what the fields say.
  if (start.getMonth() !== month - 1 || start.getDate() !== day) return invalid;
  if (start.getHours() !== hours || start.getMinutes() !== minutes) {
    return { error: errorTexts.skippedStart };
  }
  return { start };
}

/** When a checked session lies, and whether the user gave it a new start or length. */
export interface SessionTimes {
  start: Date;
  end: Date;
  durationSec: number;
  /** False while both the start and the length are the recorded ones. */
  retimed: boolean;
}

export type CheckResult = ({ ok: true } & SessionTimes) | { ok: false; error: string };

function sameStart(values: SessionFormValues, loaded: LoadedSession | null): boolean {
  return (
    loaded !== null &&
    Number.isFinite(loaded.startMs) &&
    values.dateKey === loaded.values.dateKey &&
    values.startTime === loaded.values.startTime
  );
}

function sameLength(values: SessionFormValues, loaded: LoadedSession | null): boolean {
  return (
    loaded !== null &&
    Number.isFinite(loaded.durationSec) &&
    loaded.durationSec > 0 &&
    durationMinutes(values) > 0 &&
    durationMinutes(values) === durationMinutes(loaded.values)
  );
}

/**
 * The form's checks in order; the first that fails gives the error text.
 * For an edited session, `loaded` is how it was loaded: the start and the
 * length that the user left as they were keep their recorded values, and
 * only what the user typed is taken at whole minutes.
 */
export function checkSessionForm(
  values: SessionFormValues,
  now: Date,
  loaded: LoadedSession | null = null,
): CheckResult {
  if (values.projectId === "") return { ok: false, error: errorTexts.noProject };
  const keepsLength = sameLength(values, loaded);
  const minutes = durationMinutes(values);
  if (!keepsLength && !(minutes > 0)) return { ok: false, error: errorTexts.noDuration };
  const keepsStart = sameStart(values, loaded);
  let start: Date;
  if (keepsStart) {
    start = new Date(loaded!.startMs);
  } else {
    const reading = readSessionStart(values.dateKey, values.startTime);
    if ("error" in reading) return { ok: false, error: reading.error };
    start = reading.start;
  }
  if (start.getTime() > now.getTime()) return { ok: false, error: errorTexts.futureStart };
  const durationSec = keepsLength ? loaded!.durationSec : minutes * 60;
  return {
    ok: true,
    start,
    end: new Date(start.getTime() + durationSec * 1000),
    durationSec,
    retimed: !keepsStart || !keepsLength,
  };
}

/**
 * `count` distractions of one category, the first at the start and the
 * others evenly spaced over the session, each at a whole millisecond.
 */
export function spreadDistractions(
  count: number,
  category: string,
  startMs: number,
  durationSec: number,
): Distraction[] {
  const distractions: Distraction[] = [];
  for (let k = 0; k < count; k += 1) {
    const at = Math.floor(startMs + (k / count) * durationSec * 1000);
    distractions.push({
      at: new Date(at).toISOString(),
      category: category as DistractionCategory,
    });
  }
  return distractions;
}

function trimmedOrAbsent(text: string): string | undefined {
  const trimmed = text.trim();
  return trimmed === "" ? undefined : trimmed;
}

/**
 * The fields the form saves. An optional field given as undefined is one
 * the record must not have, so an update removes it. The start, length and
 * end are left out while the user changed neither the start nor the length
 * of an edited session: the record keeps them as they are stored. The
 * distractions are rebuilt from the count and category only when those
 * differ from what was loaded (always for a new session): a recorded session
 * keeps the moments and categories of its own distractions while nobody
 * changes them. A type that was missing from the record stays missing.
 */
export function sessionChanges(
  values: SessionFormValues,
  times: SessionTimes,
  loaded: SessionFormValues | null,
): Partial<Session> {
  const { start, durationSec } = times;
  const changes: Partial<Session> = {
    projectId: values.projectId,
    ...(times.retimed || !loaded
      ? {
          startedAt: start.toISOString(),
          durationSec,
          endedAt: new Date(start.getTime() + durationSec * 1000).toISOString(),
        }
      : {}),
    note: trimmedOrAbsent(values.note),
    taskId: values.taskId === "" ? undefined : values.taskId,
    focusRating: values.focusRating === "" ? undefined : Number(values.focusRating),
    focusNote: trimmedOrAbsent(values.focusNote),
    blockerWarnings: values.blockerWarnings,
  };
  if (values.type !== "") changes.type = values.type as Session["type"];
  const distractionsChanged =
    !loaded ||
    values.distractionCount !== loaded.distractionCount ||
    values.distractionCategory !== loaded.distractionCategory;
  if (distractionsChanged) {
    changes.distractions = spreadDistractions(
      values.distractionCount,
      values.distractionCategory,
      start.getTime(),
      durationSec,
    );
  }
  return changes;
}

/**
 * The fields that give an edited session back what it held when the form
 * loaded it, after `changes` were laid over it: each changed field gets its
 * loaded value, and one it did not have is removed again.
 */
export function restoringChanges(loaded: Session, changes: Partial<Session>): Partial<Session> {
  const restored: Record<string, unknown> = {};
  for (const key of Object.keys(changes)) {
    if (key !== "id") restored[key] = (loaded as unknown as Record<string, unknown>)[key];
  }
  return restored as Partial<Session>;
}

export interface SelectOption {
  value: string;
  label: string;
}

/** Placeholder label of a value that no record names. */
export const missingEntryLabel = "—";

/**
 * The options with one more entry for the current value when none of them
 * holds it, so the list shows what will be saved and every other entry can
 * still be chosen.
 */
export function withCurrentValue(
  options: SelectOption[],
  current: string,
  label: string = current === "" ? missingEntryLabel : current,
): SelectOption[] {
  return options.some((option) => option.value === current)
    ? options
    : [...options, { value: current, label }];
}

/** Every project in the store's order, archived ones marked. */
export function projectOptions(projects: readonly Project[], current: string): SelectOption[] {
  const options = choosableRecords(projects).map((project) => {
    const name = textField(project, "name");
    return { value: project.id, label: isArchived(project) ? `${name} (Archivado)` : name };
  });
  return withCurrentValue(options, current, missingEntryLabel);
}

/** "Sin tarea", then every task that is not archived; an archived or deleted current task is added. */
export function taskOptions(tasks: readonly Task[], current: string): SelectOption[] {
  const options: SelectOption[] = [
    { value: "", label: "Sin tarea" },
    ...choosableRecords(tasks)
      .filter((task) => task.status !== "archivada")
      .map((task) => ({ value: task.id, label: textField(task, "title") })),
  ];
  const currentTask = findRecord(tasks, current);
  const label = currentTask ? `${textField(currentTask, "title")} (Archivada)` : missingEntryLabel;
  return withCurrentValue(options, current, label);
}

export function typeOptions(current: string): SelectOption[] {
  return withCurrentValue([...sessionTypeOptions], current);
}

export function ratingOptions(current: string): SelectOption[] {
  const options: SelectOption[] = [
    { value: "", label: "Sin valorar" },
    ...[1, 2, 3, 4, 5].map((rating) => ({ value: String(rating), label: `${rating} de 5` })),
  ];
  return withCurrentValue(options, current, `${current} de 5`);
}

export function categoryOptions(current: string): SelectOption[] {
  const options = distractionCategories.map((category) => ({ value: category, label: category }));
  return withCurrentValue(options, current);
}

/** The project a chosen task moves the form to, if it names one. */
export function projectOfTask(tasks: readonly Task[], taskId: string): string | null {
  return nonEmptyTextField(findRecord(tasks, taskId), "projectId");
}
