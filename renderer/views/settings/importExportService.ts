// The data tab's exports and imports: it shows the native file dialogs,
// builds or reads the file's text with the pure functions beside it, moves
// the text through the host's file commands and saves an imported document.
// It shows nothing itself and never rejects: every outcome is a result
// record that the settings view turns into a notice.
import { fileBridge } from "../../host/bridges/fileBridge";
import {
  openFileDialog,
  saveFileDialog,
  type FileFilter,
  type OpenDialogOptions,
  type SaveDialogOptions,
} from "../../kit/nativeDialogs";
import { toDateKey } from "../../model/calendar/calendarDates";
import { importSaveFailedText } from "../../model/dataStore";
import { useDataStore } from "../../state/dataStore";
import type { StorageSaveOutcome } from "../../model/types";
import { parseCsvImport } from "../../model/exchange/csvImport";
import type {
  ExchangeDocument,
  ExportFilter,
  ExportFormat,
  ImportMode,
  ImportStats,
} from "../../model/exchange/exchangeTypes";
import { mergeImportedData } from "../../model/exchange/importMerge";
import { validateImportJson } from "../../model/exchange/importValidation";
import type { ExportRequest } from "./exportContent";
import { preparedExport } from "./exportInWorker";

export type ExportResult =
  | { success: false; canceled: true }
  | { success: true; filePath: string }
  | { success: false; error: string };

export type ImportResult =
  | { success: false; canceled: true }
  | { success: false; error: string }
  | { success: true; filePath: string; data: ExchangeDocument | object; stats?: ImportStats };

export type OperationResult = { success: true } | { success: false; error: string };

export const invalidJsonFallback = "Archivo JSON corrupto o inválido.";

export interface ImportExportDependencies {
  readImportFile(filePath: string): Promise<string>;
  /** Builds the export's text and has the host write it to the chosen file. */
  writeExport(request: ExportRequest): Promise<unknown>;
  openDataFolder(): Promise<unknown>;
  openDialog(options: OpenDialogOptions): Promise<string | string[] | null>;
  saveDialog(options: SaveDialogOptions): Promise<string | null>;
  /**
   * Saves the new document whole; from its success on, the page's store
   * holds it. The answer says only how the save went.
   */
  saveImported(document: object): Promise<StorageSaveOutcome>;
  /**
   * Settles once the page's document is whole: merged into or kept beside,
   * a history still coming in at start-up would be saved empty.
   */
  documentWhole(): Promise<void>;
  now(): Date;
}

export interface ImportExportService {
  exportData(
    document: ExchangeDocument,
    format: ExportFormat,
    filter?: ExportFilter,
  ): Promise<ExportResult>;
  /**
   * The current document is asked for only once the chosen file has been
   * read and checked, so whatever the user recorded while the dialog was
   * open is part of what the import merges into.
   */
  importData(
    current: ExchangeDocument | (() => ExchangeDocument),
    mode: ImportMode,
  ): Promise<ImportResult>;
  openDataFolder(): Promise<OperationResult>;
}

/** The message of a thrown error, or a rejected value as text. */
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

const exportFilters: Record<ExportFormat, FileFilter> = {
  json: { name: "Archivos JSON", extensions: ["json"] },
  csv: { name: "Archivos CSV (Excel)", extensions: ["csv"] },
};

const importFilters = [
  { name: "Archivos compatibles (JSON, CSV)", extensions: ["json", "csv"] },
  { name: "Archivos JSON", extensions: ["json"] },
  { name: "Archivos CSV", extensions: ["csv"] },
];

const modeTitles: Record<ImportMode, string> = {
  merge: "Modo Fusión",
  replace: "Reemplazar Todo",
};

/** The proposed export name, with the user's local date. */
export function exportFileName(format: ExportFormat, today: Date): string {
  return `quillmet-export-${toDateKey(today)}.${format}`;
}

type NewDocument = { data: ExchangeDocument | object; stats?: ImportStats } | { error: string };

function importedCsv(text: string, current: ExchangeDocument, mode: ImportMode): NewDocument {
  const read = parseCsvImport(text, current.projects ?? [], current.tasks ?? []);
  if ("error" in read) return { error: read.error };
  if (mode === "replace") {
    return {
      data: { ...current, sessions: read.validSessions },
      stats: { added: read.validSessions.length, updated: 0 },
    };
  }
  const { merged, stats } = mergeImportedData(current, {
    ...current,
    sessions: read.validSessions,
  });
  return { data: merged, stats };
}

function importedJson(text: string, current: ExchangeDocument, mode: ImportMode): NewDocument {
  const validation = validateImportJson(text);
  if (!validation.valid) return { error: validation.error || invalidJsonFallback };
  if (mode === "replace") return { data: validation.data };
  const { merged, stats } = mergeImportedData(current, validation.data);
  return { data: merged, stats };
}

function onePath(chosen: string | string[] | null): string | null {
  if (typeof chosen === "string" && chosen !== "") return chosen;
  if (Array.isArray(chosen) && chosen.length === 1 && typeof chosen[0] === "string") {
    return chosen[0] !== "" ? chosen[0] : null;
  }
  return null;
}

const defaultDependencies: ImportExportDependencies = {
  readImportFile: (filePath) => fileBridge.readImportFile(filePath),
  writeExport: async (request) => fileBridge.writePreparedExport(await preparedExport(request)),
  openDataFolder: () => fileBridge.openDataFolder(),
  openDialog: openFileDialog,
  saveDialog: saveFileDialog,
  saveImported: (document) => useDataStore.getState().saveImportedDocument(document),
  documentWhole: () => useDataStore.getState().untilWhole(),
  now: () => new Date(),
};

export function createImportExportService(
  overrides: Partial<ImportExportDependencies> = {},
): ImportExportService {
  const deps = { ...defaultDependencies, ...overrides };

  return {
    async exportData(document, format, filter = {}) {
      let filePath: string | null;
      try {
        filePath = await deps.saveDialog({
          title: `Exportar datos de Quillmet (${format.toUpperCase()})`,
          defaultPath: exportFileName(format, deps.now()),
          filters: [exportFilters[format]],
        });
      } catch (error) {
        return { success: false, error: failureText(error) };
      }
      if (typeof filePath !== "string" || filePath === "")
        return { success: false, canceled: true };
      try {
        await deps.writeExport({ filePath, document, format, filter });
        return { success: true, filePath };
      } catch (error) {
        return { success: false, error: failureText(error) };
      }
    },

    async importData(current, mode) {
      let filePath: string | null;
      try {
        filePath = onePath(
          await deps.openDialog({
            title: `Importar datos a Quillmet (${modeTitles[mode]})`,
            multiple: false,
            filters: importFilters,
          }),
        );
      } catch (error) {
        return { success: false, error: failureText(error) };
      }
      if (filePath === null) return { success: false, canceled: true };
      try {
        const text = await deps.readImportFile(filePath);
        await deps.documentWhole();
        const document = typeof current === "function" ? current() : current;
        const built = filePath.toLowerCase().endsWith(".csv")
          ? importedCsv(text, document, mode)
          : importedJson(text, document, mode);
        if ("error" in built) return { success: false, error: built.error };
        const response = await deps.saveImported(built.data);
        if (response?.success !== true) {
          return { success: false, error: response?.error || importSaveFailedText };
        }
        return built.stats
          ? { success: true, filePath, data: built.data, stats: built.stats }
          : { success: true, filePath, data: built.data };
      } catch (error) {
        return { success: false, error: failureText(error) };
      }
    },

    async openDataFolder() {
      try {
        await deps.openDataFolder();
        return { success: true };
      } catch (error) {
        return { success: false, error: failureText(error) };
      }
    },
  };
}

export const importExportService = createImportExportService();
