import clsx from "clsx";
import { Download, Filter } from "lucide-react";
import { useId, useRef, useState } from "react";
import { DateField } from "../../kit/DateField";
import { SelectBox } from "../../kit/SelectBox";
import { useDataStore } from "../../state/dataStore";
import { loadFailedText } from "../../model/dataStore";
import { choosableRecords, textField } from "../../model/recordFields";
import { ChoiceOption } from "./ChoiceOption";
import {
  allProjects,
  documentOf,
  exportFailedText,
  exportFilterOf,
  exportedText,
  invalidFilterDateText,
} from "./dataTabTexts";
import type { ExportFormat } from "../../model/exchange/exchangeTypes";
import { importExportService } from "./importExportService";
import { SettingsCard } from "./SettingsCard";
import type { SettingsNotices } from "./settingsNotices";

const formats: { id: ExportFormat; title: string }[] = [
  { id: "json", title: "JSON Completo (Respaldo total)" },
  { id: "csv", title: "CSV para Excel (UTF-8 con BOM)" },
];

const fieldClass =
  "w-full min-w-0 rounded-lg bg-slate-900/60 [color-scheme:dark] border border-white/10 px-3 py-2 text-sm text-white focus:outline-none focus:border-violet-400/60";

/** The card "Exportación de Datos": format, optional filters and the export button. */
export function ExportCard({ showSuccess, showError }: SettingsNotices) {
  const projects = useDataStore((state) => state.projects);
  const [format, setFormat] = useState<ExportFormat>("json");
  const [startDate, setStartDate] = useState("");
  const [endDate, setEndDate] = useState("");
  // A filter whose text is no date hands on "", which reads as no filter: the
  // export would take every day while the field says its text is wrong.
  const [startInvalid, setStartInvalid] = useState(false);
  const [endInvalid, setEndInvalid] = useState(false);
  const [projectId, setProjectId] = useState(allProjects);
  const [exporting, setExporting] = useState(false);
  // A second press before the busy state is drawn must not open a second dialog.
  const running = useRef(false);
  const id = useId();

  const runExport = async () => {
    if (running.current) return;
    if (startInvalid || endInvalid) {
      showError(exportFailedText(invalidFilterDateText));
      return;
    }
    running.current = true;
    setExporting(true);
    try {
      // A history still coming in at start-up would be exported empty, and
      // so would a document that could not be loaded.
      await useDataStore.getState().untilWhole();
      if (!useDataStore.getState().isDocumentLoaded) {
        showError(exportFailedText(loadFailedText));
        return;
      }
      const result = await importExportService.exportData(
        documentOf(useDataStore.getState()),
        format,
        exportFilterOf({ startDate, endDate, projectId }),
      );
      if (result.success) showSuccess(exportedText(result.filePath));
      else if ("error" in result) showError(exportFailedText(result.error));
    } finally {
      running.current = false;
      setExporting(false);
    }
  };

  return (
    <SettingsCard icon={Download} title="Exportación de Datos">
      {/* A fieldset's legend leaves a gap under the choices in this engine's flex layout. */}
      <div role="radiogroup" aria-labelledby={`${id}-format-label`} className="flex flex-col gap-2">
        <p id={`${id}-format-label`} className="text-sm font-medium text-slate-300">
          Formato:
        </p>
        {formats.map((choice) => (
          <ChoiceOption
            key={choice.id}
            name={`${id}-format`}
            title={choice.title}
            checked={format === choice.id}
            onSelect={() => setFormat(choice.id)}
          />
        ))}
      </div>
      <div className="flex flex-col gap-3 rounded-xl bg-white/5 border border-white/10 p-4">
        <h4 className="flex items-center gap-2 text-sm font-medium text-slate-300">
          <Filter aria-hidden="true" className="w-4 h-4 text-cyan-400" />
          Filtros opcionales
        </h4>
        {/* Side by side while both dates fit whole, one above the other below that. */}
        <div className="grid grid-cols-[repeat(auto-fit,minmax(8rem,1fr))] gap-3">
          <label className="flex flex-col gap-1 text-xs text-slate-400 min-w-0">
            Desde:
            <DateField
              aria-label="Desde:"
              value={startDate}
              onChange={setStartDate}
              onTextInvalid={setStartInvalid}
              className={fieldClass}
            />
          </label>
          <label className="flex flex-col gap-1 text-xs text-slate-400 min-w-0">
            Hasta:
            <DateField
              aria-label="Hasta:"
              value={endDate}
              onChange={setEndDate}
              onTextInvalid={setEndInvalid}
              className={fieldClass}
            />
          </label>
        </div>
        <label className="flex flex-col gap-1 text-xs text-slate-400">
          Proyecto:
          <SelectBox
            aria-label="Proyecto:"
            value={projectId}
            onChange={(event) => setProjectId(event.target.value)}
            className={clsx(fieldClass, "cursor-pointer")}
          >
            <option value={allProjects}>Todos los proyectos</option>
            {choosableRecords(projects).map((project) => (
              <option key={project.id} value={project.id}>
                {textField(project, "name", project.id)}
              </option>
            ))}
          </SelectBox>
        </label>
      </div>
      {/* Busy, not disabled: a disabled button would drop the keyboard focus
          while the save dialog is open, and it is where the focus must be when
          the dialog closes. */}
      <button
        type="button"
        aria-disabled={exporting}
        onClick={() => void runExport()}
        className="flex items-center justify-center gap-2 rounded-xl px-4 py-2.5 text-sm font-semibold text-white bg-violet-600 hover:bg-violet-500 aria-disabled:opacity-50 aria-disabled:cursor-wait transition-colors"
      >
        <Download aria-hidden="true" className="w-4 h-4" />
        Exportar {format.toUpperCase()}
      </button>
    </SettingsCard>
  );
}
