// The records of the stored document, as the page reads and writes them.
// Field names match the JSON exactly; optional fields are absent (never
// undefined-valued) in what the page sends. Records may carry fields this
// page does not know; the store keeps them on every update, so the types
// list only the known ones.

export type PhaseType = "pomodoro" | "shortBreak" | "longBreak" | "stopwatch" | "countdown";
export type WorkPhaseType = "pomodoro" | "stopwatch" | "countdown";
export type BreakPhaseType = "shortBreak" | "longBreak";

export const phaseTypes: readonly PhaseType[] = [
  "pomodoro",
  "shortBreak",
  "longBreak",
  "stopwatch",
  "countdown",
];
export const workPhaseTypes: readonly WorkPhaseType[] = ["pomodoro", "stopwatch", "countdown"];

export function isPhaseType(value: unknown): value is PhaseType {
  return typeof value === "string" && (phaseTypes as readonly string[]).includes(value);
}

export function isWorkPhase(type: PhaseType): type is WorkPhaseType {
  return (workPhaseTypes as readonly string[]).includes(type);
}

/** "idle" exists only in the timer engine; a stored timer is running or paused. */
export type TimerStatus = "idle" | "running" | "paused";
export type StoredTimerStatus = "running" | "paused";

export type TaskStatus = "pendiente" | "en curso" | "completada" | "archivada";
export const taskStatuses: readonly TaskStatus[] = [
  "pendiente",
  "en curso",
  "completada",
  "archivada",
];

export type DistractionCategory =
  "pensamientos" | "cansancio" | "ruido" | "móvil" | "personas" | "otra";
export const distractionCategories: readonly DistractionCategory[] = [
  "pensamientos",
  "cansancio",
  "ruido",
  "móvil",
  "personas",
  "otra",
];
export const internalDistractionCategories: readonly DistractionCategory[] = [
  "pensamientos",
  "cansancio",
];
export const externalDistractionCategories: readonly DistractionCategory[] = [
  "ruido",
  "móvil",
  "personas",
];
export const defaultDistractionCategory: DistractionCategory = "otra";

export function isDistractionCategory(value: unknown): value is DistractionCategory {
  return typeof value === "string" && (distractionCategories as readonly string[]).includes(value);
}

export type SoundTone = "bell" | "marimba" | "digital" | "soft";
export const soundTones: readonly SoundTone[] = ["bell", "marimba", "digital", "soft"];

/** The light/dark mode setting (`theme` of Settings). */
export type ThemeMode = "system" | "dark" | "light";
export type ColorThemeId = "aurora" | "lumivale-aero" | "oled";

/** The colour themes, in the order the settings offer them. */
export const themeIds: readonly ColorThemeId[] = Object.freeze(["aurora", "lumivale-aero", "oled"]);

export const defaultThemeId: ColorThemeId = "aurora";

export function isThemeId(value: unknown): value is ColorThemeId {
  return typeof value === "string" && (themeIds as readonly string[]).includes(value);
}

/** A stored colour theme, or the default one in place of anything unknown. */
export function normalizeColorTheme(value: unknown): ColorThemeId {
  return isThemeId(value) ? value : defaultThemeId;
}

export interface Distraction {
  /** ISO-8601 time at which it was noted. */
  at: string;
  category: DistractionCategory;
}

export interface Project {
  id: string;
  name: string;
  /** "#" and six upper-case hexadecimal digits. */
  color: string;
  /** Absent on the built-in projects, which reads as false. */
  isArchived?: boolean;
  createdAt: string;
}

export interface Task {
  id: string;
  title: string;
  projectId?: string;
  estimatedPomodoros?: number;
  status: TaskStatus;
  createdAt: string;
  completedAt: string | null;
  order: number;
}

export interface Session {
  id: string;
  projectId: string;
  taskId?: string;
  startedAt: string;
  endedAt: string;
  durationSec: number;
  type: PhaseType;
  note?: string;
  distractions?: Distraction[];
  blockerWarnings?: number;
  focusRating?: number;
  focusNote?: string;
}

export interface Preset {
  id: string;
  name: string;
  workMin: number;
  shortBreakMin: number;
  longBreakMin: number;
  cycles: number;
  /** True for presets made by the user; absent on the built-in ones. */
  isCustom?: boolean;
}

export interface ActiveTimer {
  type: PhaseType;
  status: StoredTimerStatus;
  /** Epoch milliseconds at which the current running stretch began; null while paused. */
  startedTimestamp: number | null;
  accumulatedElapsedSec: number;
  /** Length of the phase in seconds; 0 for a stopwatch. */
  targetDurationSec: number;
  projectId: string;
  taskId?: string;
  distractions: Distraction[];
  blockerWarnings: number;
  /** UUID of the work phase; absent for breaks. */
  blockerSessionKey?: string;
  presetId: string;
  /** Number of the pomodoro within the preset's cycle, from 1. */
  currentCycle: number;
  note: string;
  /** Epoch milliseconds at which this state was saved. */
  lastHeartbeat: number;
}

export interface Settings {
  dailyGoalMin: number;
  weeklyGoalMin: number;
  theme: ThemeMode;
  colorTheme: ColorThemeId;
  sound: boolean;
  soundVolume: number;
  soundTone: SoundTone;
  autoStartBreaks: boolean;
  autoStartWork: boolean;
  minimizeToTray: boolean;
  closeToTray: boolean;
  launchOnStartup: boolean;
  enableFocusRating: boolean;
  avoidedApps: string[];
  avoidedWebsites: string[];
  enableBlockerWarnings: boolean;
  focusModeHideAll: boolean;
  /** Absent until the user sets it; readers use 25. */
  streakMinMinutes?: number;
  /** Absent until the user sets it; readers use false. */
  enableGlobalShortcuts?: boolean;
  /** Absent until the user sets it; readers use "CommandOrControl+Alt+Space". */
  globalPlayPauseShortcut?: string;
}

export interface StorageData {
  schemaVersion?: number;
  projects: Project[];
  tasks: Task[];
  sessions: Session[];
  presets: Preset[];
  settings: Settings;
  activeTimer: ActiveTimer | null;
}

/** Answer of `get_storage_data` and `save_storage_data`. */
export interface StorageResponse {
  success: boolean;
  /** The whole stored document after the load or save; absent on failure. */
  data?: StorageData;
  error?: string;
  /**
   * On success only: the change is stored (the data file holds it), but its
   * durability could not be confirmed, and why.
   */
  unconfirmed?: string;
  /** The data lives in the per-user fallback folder. */
  isFallback?: boolean;
  storagePath?: string;
  /** How the data folder was chosen (read with `dataFolderNoteOf`). */
  dataFolder?: unknown;
  /**
   * The revision of each record list the host holds, after the load or the
   * save (a failed one: what it still holds); read with care, as any answer.
   */
  revisions?: unknown;
  /** The record lists whose change did not start from the list the host holds. */
  staleChanges?: unknown;
}

/** The document's record lists, any of which a long answer may bring after the rest. */
export type RecordListKey = "projects" | "tasks" | "sessions" | "presets";

/**
 * A load answered in two steps: the document without one of its record
 * lists, and that list once it has been read.
 */
export interface StagedStorageResponse {
  /** The answer; with `later`, its document's `later.key` holds no list yet. */
  response: StorageResponse;
  /** The list still being read, or null when the document is whole. */
  later: { key: RecordListKey; list: Promise<unknown[]> } | null;
}

/** Answer of a save that asked for no document back: all but `data`. */
export type StorageSaveOutcome = Omit<StorageResponse, "data">;

/**
 * One step of a record list's change: the positions (ascending, in the list
 * before the step) of the elements left out, and the elements put in with
 * their positions (ascending, in the list after it). The kept elements keep
 * their order and fill the places not given to the added ones.
 */
export interface ListStep {
  removed: number[];
  added: [number, unknown][];
}

/** A record list sent as the steps that make it from the list the host names `base`. */
export interface ListChangeMessage {
  base: string;
  /** What the host names the list once the steps are applied. */
  revision: string;
  steps: ListStep[];
}

/** What a save sends: members laid over the document, and record lists as changes. */
export interface StorageSaveRequest {
  /** Laid over the stored document (lists replaced whole, settings key by key). */
  data: object;
  /** Record lists sent as changes; never a key that `data` carries. */
  changes?: Partial<Record<RecordListKey, ListChangeMessage>>;
  /** The revisions that name the record lists `data` carries whole. */
  revisions?: Partial<Record<RecordListKey, string>>;
}

/** What the page keeps in local storage so the next start paints the right theme. */
export interface AppearancePrefs {
  theme: ThemeMode;
  colorTheme: ColorThemeId;
}

export const appearanceStorageKey = "quillmet.appearance";

/** The records' creators never choose the identifier. */
export type NewSession = Omit<Session, "id"> & { id?: string };
export type NewTask = Omit<Task, "id" | "createdAt" | "completedAt" | "order" | "status"> & {
  id?: string;
  order?: number;
  status?: TaskStatus;
};
export type NewProject = Omit<Project, "id" | "createdAt" | "isArchived"> & { id?: string };
export type NewPreset = Omit<Preset, "id" | "isCustom"> & { id?: string };
