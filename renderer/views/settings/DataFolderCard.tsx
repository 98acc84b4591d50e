import { ExternalLink, FolderOpen, Trash2, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { confirmDialog } from "../../kit/nativeDialogs";
import { saveFailedText } from "../../model/dataStore";
import { useDataStore } from "../../state/dataStore";
import {
  clearSessionsQuestion,
  dataFolderNotice,
  openFolderFailedText,
  sessionsClearedText,
  storeErrorPrefix,
} from "./dataTabTexts";
import { importExportService } from "./importExportService";
import { SettingsCard } from "./SettingsCard";
import type { SettingsNotices } from "./settingsNotices";

/**
 * The card "Ubicación Portable de Datos": where the data file lives, the
 * notice of how its folder was chosen, the store's last load or save failure
 * (where every tab's failed saves appear), a save stored that the disk did
 * not confirm, and the clearing of the session history.
 */
export function DataFolderCard({ showSuccess, showError }: SettingsNotices) {
  const storagePath = useDataStore((state) => state.storagePath);
  const isFallback = useDataStore((state) => state.isFallback);
  const dataFolder = useDataStore((state) => state.dataFolder);
  const notice = dataFolderNotice(isFallback, dataFolder);
  const storeError = useDataStore((state) => state.error);
  const unconfirmed = useDataStore((state) => state.unconfirmed);
  const clearSessions = useDataStore((state) => state.clearSessions);
  const [clearing, setClearing] = useState(false);

  const openFolder = async () => {
    const result = await importExportService.openDataFolder();
    if (!result.success) showError(result.error || openFolderFailedText);
  };

  const clearHistory = async () => {
    if (clearing) return;
    setClearing(true);
    try {
      if (!(await confirmDialog(clearSessionsQuestion))) return;
      if (await clearSessions()) showSuccess(sessionsClearedText);
      else showError(useDataStore.getState().error ?? saveFailedText);
    } finally {
      setClearing(false);
    }
  };

  return (
    <SettingsCard
      icon={FolderOpen}
      title="Ubicación Portable de Datos"
      className="md:col-span-2"
      action={
        <button
          type="button"
          onClick={() => void openFolder()}
          className="glass-btn flex items-center gap-2 rounded-lg px-3 py-1.5 text-xs font-medium text-slate-200"
        >
          <ExternalLink aria-hidden="true" className="w-3.5 h-3.5" />
          Abrir carpeta en el gestor de archivos
        </button>
      }
    >
      <div
        aria-label="Ruta del archivo de datos"
        className="rounded-xl bg-slate-500/10 border border-slate-500/20 px-4 py-3 font-mono text-xs text-cyan-300 break-all select-all cursor-text"
      >
        {storagePath !== "" ? storagePath : "Cargando ruta..."}
      </div>
      {notice !== null && (
        <p className="flex items-start gap-2 rounded-xl px-4 py-3 text-xs bg-amber-500/10 border border-amber-500/30 text-amber-300">
          <TriangleAlert aria-hidden="true" className="w-4 h-4 shrink-0" />
          <span className="min-w-0 break-words">{notice}</span>
        </p>
      )}
      {storeError !== null && (
        <p className="flex items-start gap-2 rounded-xl px-4 py-3 text-xs bg-rose-500/10 border border-rose-500/30 text-rose-300 break-words">
          <TriangleAlert aria-hidden="true" className="w-4 h-4 shrink-0" />
          <span className="min-w-0">
            {storeErrorPrefix}
            {storeError}
          </span>
        </p>
      )}
      {storeError === null && unconfirmed !== null && (
        <p className="flex items-start gap-2 rounded-xl px-4 py-3 text-xs bg-amber-500/10 border border-amber-500/30 text-amber-300 break-words">
          <TriangleAlert aria-hidden="true" className="w-4 h-4 shrink-0" />
          <span className="min-w-0">{unconfirmed}</span>
        </p>
      )}
      <div className="flex items-center justify-between gap-4 flex-wrap rounded-xl px-4 py-3 bg-white/5 border border-white/10">
        <div className="min-w-0">
          <p className="text-sm font-medium text-white">Historial de sesiones</p>
          <p className="mt-0.5 text-xs text-slate-400">
            Elimina todas las sesiones guardadas. Esta acción no se puede deshacer.
          </p>
        </div>
        <button
          type="button"
          // Not disabled while the question is open: a disabled button
          // loses the focus, which the answer would then find nowhere.
          aria-disabled={clearing}
          onClick={() => void clearHistory()}
          className="flex items-center gap-2 rounded-lg px-3.5 py-2 text-sm font-semibold text-white bg-rose-600 hover:bg-rose-500 aria-disabled:opacity-50 transition-colors"
        >
          <Trash2 aria-hidden="true" className="w-4 h-4" />
          Vaciar sesiones
        </button>
      </div>
    </SettingsCard>
  );
}
