// The records that cross the export and import functions and the service
// that drives them. The documents come from outside (a file) or from the
// store; they are typed as the store's records, but every reader here
// tolerates elements and fields of the wrong kind.
import type { ActiveTimer, Preset, Project, Session, Settings, StorageData, Task } from "../types";

export type ExportFormat = "json" | "csv";
export type ImportMode = "merge" | "replace";

/** The optional restriction of an export; an empty text counts as absent. */
export interface ExportFilter {
  /** Year-month-day; sessions of earlier local days are left out. */
  startDate?: string;
  /** Year-month-day; sessions of later local days are left out. */
  endDate?: string;
  /** A project id, or "all". */
  projectId?: string;
}

/** The document as the data tab hands it over and as a merge builds it. */
export interface ExchangeDocument {
  schemaVersion: 2;
  projects: Project[];
  tasks: Task[];
  sessions: Session[];
  presets: Preset[];
  settings: Settings;
  activeTimer: ActiveTimer | null;
}

/** An imported JSON document after its checks: the known lists are lists, further members kept. */
export type ImportedDocument = Omit<StorageData, "schemaVersion" | "settings"> & {
  schemaVersion: 2;
  settings: Partial<Settings>;
  [member: string]: unknown;
};

export type ImportValidation =
  { valid: false; error: string } | { valid: true; data: ImportedDocument };

export interface ImportStats {
  added: number;
  updated: number;
}

export interface MergeResult {
  merged: ExchangeDocument;
  stats: ImportStats;
}

export type CsvImportResult = { error: string } | { validSessions: Session[] };
