// What the data tab builds before and after calling the import and export
// service: the filter from its fields, the document from the store, the
// texts of its question and notices.
import type { DataState } from "../../model/dataStore";
import type {
  ExchangeDocument,
  ExportFilter,
  ImportMode,
  ImportStats,
} from "../../model/exchange/exchangeTypes";

export const allProjects = "all";

export const replaceQuestion =
  '⚠️ ATENCIÓN: En JSON, "Reemplazar todo" sustituye los datos actuales. En CSV, sustituye el historial de sesiones y conserva proyectos y ajustes. Se creará una copia de seguridad automática antes de guardar. ¿Deseas continuar?';
export const clearSessionsQuestion = "¿Vaciar todo el historial de sesiones registradas?";
export const sessionsClearedText = "Historial de sesiones vaciado.";
export const openFolderFailedText = "No se pudo abrir la carpeta de datos.";
export const storeErrorPrefix = "No se pudo leer o guardar el almacenamiento: ";
export const fallbackNotice =
  "El directorio del ejecutable carece de permisos de escritura. Se ha activado el almacenamiento seguro en la carpeta de datos del usuario.";

/** How long the success notice of an import shows before the page reloads. */
export const reloadDelayMs = 1500;

export interface ExportFields {
  startDate: string;
  endDate: string;
  projectId: string;
}

/** The filter of the export fields: empty dates and "all projects" are left out. */
export function exportFilterOf(fields: ExportFields): ExportFilter {
  const filter: ExportFilter = {};
  if (fields.startDate !== "") filter.startDate = fields.startDate;
  if (fields.endDate !== "") filter.endDate = fields.endDate;
  if (fields.projectId !== "" && fields.projectId !== allProjects) {
    filter.projectId = fields.projectId;
  }
  return filter;
}

/** The document the store holds, in the order an export writes its members. */
export function documentOf(state: DataState): ExchangeDocument {
  return {
    schemaVersion: 2,
    projects: state.projects,
    tasks: state.tasks,
    sessions: state.sessions,
    presets: state.presets,
    settings: state.settings,
    activeTimer: state.activeTimer,
  };
}

export function exportedText(filePath: string): string {
  return `Archivo exportado con éxito en: ${filePath}`;
}

export function exportFailedText(error: string): string {
  return `Error al exportar: ${error}`;
}

export function importedText(mode: ImportMode, stats: ImportStats | undefined): string {
  const counts =
    mode === "merge" && stats
      ? ` (${stats.added} sesiones nuevas añadidas, ${stats.updated} actualizadas)`
      : "";
  return `Datos importados con éxito${counts}. Recargando almacén...`;
}

export function importFailedText(error: string): string {
  return `Error de importación: ${error}`;
}
