// What the data tab builds before and after calling the import and export
// service: the filter from its fields, the document from the store, the
// texts of its question and notices.
import type { DataFolderNote, DataFolderReason } from "../../model/dataFolderNote";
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

const reasonTexts: Record<DataFolderReason, string> = {
  denied: "El directorio del ejecutable carece de permisos de escritura.",
  readOnly: "El directorio del ejecutable está en un medio de solo lectura.",
  noRoom: "El directorio del ejecutable no tiene espacio libre.",
  unwritable: "No se puede escribir en el directorio del ejecutable.",
};
const fallbackActivated =
  " Se ha activado el almacenamiento seguro en la carpeta de datos del usuario.";

export const fallbackNotice = reasonTexts.denied + fallbackActivated;

/**
 * The data tab's amber notice about where the data lives, or null when there
 * is nothing to say (the folder beside a portable program, or the installed
 * program's own folder). Without a note from the host, the fallback flag
 * alone gives the general notice.
 */
export function dataFolderNotice(isFallback: boolean, note: DataFolderNote | null): string | null {
  if (note === null) return isFallback ? fallbackNotice : null;
  const reason = reasonTexts[note.reason ?? "denied"];
  if (note.mode === "fallback") {
    const copied =
      note.copiedFrom !== undefined
        ? ` Se ha empezado con una copia de tus datos de ${note.copiedFrom}, que siguen intactos.`
        : "";
    return reason + fallbackActivated + copied;
  }
  if (note.mode !== "portable" || note.reason === undefined) return null;
  if (note.copyError !== undefined && note.unreadable !== undefined) {
    return `${reason} No se pudo leer ${note.unreadable} (${note.copyError}), así que tus datos no se han copiado a la carpeta de datos del usuario: los cambios no se podrán guardar, y la copia se intentará de nuevo en el próximo inicio.`;
  }
  if (note.copyError !== undefined) {
    return `${reason} No se pudieron copiar tus datos a la carpeta de datos del usuario (${note.copyError}): se muestran desde el directorio del ejecutable y los cambios no se podrán guardar.`;
  }
  if (note.reason === "noRoom") {
    return `${reason} Tus datos se muestran, pero los cambios no se guardarán hasta que haya espacio.`;
  }
  return reason;
}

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

/** Why an export with a filter whose text is no date does not start. */
export const invalidFilterDateText = "una fecha de los filtros no es válida (dd/mm/aaaa).";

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
