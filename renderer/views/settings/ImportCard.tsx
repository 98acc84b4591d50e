import { Upload } from "lucide-react";
import { useId, useRef, useState } from "react";
import { confirmDialog } from "../../kit/nativeDialogs";
import { useDataStore } from "../../state/dataStore";
import { ChoiceOption } from "./ChoiceOption";
import {
  documentOf,
  importFailedText,
  importedText,
  reloadDelayMs,
  replaceQuestion,
} from "./dataTabTexts";
import type { ImportMode } from "../../model/exchange/exchangeTypes";
import { importExportService } from "./importExportService";
import { reloadPage } from "./pageReload";
import { SettingsCard } from "./SettingsCard";
import type { SettingsNotices } from "./settingsNotices";

const modes: { id: ImportMode; title: string; help: string }[] = [
  {
    id: "merge",
    title: "Modo Fusión (Recomendado)",
    help: "Añade las sesiones nuevas sin duplicar las existentes por identificador único.",
  },
  {
    id: "replace",
    title: "Reemplazar Todo",
    help: "Sobreescribe todos los datos tras crear un respaldo de seguridad previo.",
  },
];

/** The card "Importación & Validación": the import mode and the button that picks the file. */
export function ImportCard({ showSuccess, showError }: SettingsNotices) {
  const [mode, setMode] = useState<ImportMode>("merge");
  // Busy from the click until the page reloads after a success, so one file is not imported twice.
  const [busy, setBusy] = useState(false);
  // A second press before the busy state is drawn must not open a second dialog.
  const running = useRef(false);
  const id = useId();

  const runImport = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    let reloading = false;
    try {
      if (mode === "replace" && !(await confirmDialog(replaceQuestion))) return;
      // The service asks for the current document once the file has been read and checked.
      const result = await importExportService.importData(
        () => documentOf(useDataStore.getState()),
        mode,
      );
      if (result.success) {
        showSuccess(importedText(mode, result.stats));
        reloading = true;
        window.setTimeout(reloadPage, reloadDelayMs);
      } else if ("error" in result) {
        showError(importFailedText(result.error));
      }
    } finally {
      if (!reloading) {
        running.current = false;
        setBusy(false);
      }
    }
  };

  return (
    <SettingsCard icon={Upload} title="Importación & Validación">
      {/* A fieldset's legend leaves a gap under the choices in this engine's flex layout. */}
      <div role="radiogroup" aria-labelledby={`${id}-mode-label`} className="flex flex-col gap-2">
        <p id={`${id}-mode-label`} className="text-sm font-medium text-slate-300">
          Modo de importación:
        </p>
        {modes.map((choice) => (
          <ChoiceOption
            key={choice.id}
            name={`${id}-mode`}
            title={choice.title}
            help={choice.help}
            checked={mode === choice.id}
            onSelect={() => setMode(choice.id)}
          />
        ))}
      </div>
      {/* Busy, not disabled: the focus stays on the button while the file
          dialog is open and until the page reloads. */}
      <button
        type="button"
        aria-disabled={busy}
        onClick={() => void runImport()}
        className="flex items-center justify-center gap-2 rounded-xl px-4 py-2.5 text-sm font-semibold text-white bg-cyan-700 hover:bg-cyan-800 aria-disabled:opacity-50 aria-disabled:cursor-wait transition-colors"
      >
        <Upload aria-hidden="true" className="w-4 h-4" />
        Seleccionar archivo para importar (JSON / CSV)
      </button>
    </SettingsCard>
  );
}
