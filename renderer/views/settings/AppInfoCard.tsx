import { Info } from "lucide-react";
import type { DataFolderNote } from "../../model/dataFolderNote";
import { useDataStore } from "../../state/dataStore";
import { SettingsCard } from "./SettingsCard";

/** What the program is: a portable copy, or the one the Debian package installed. */
export function distributionText(note: DataFolderNote | null): string {
  return note?.mode === "installed" ? "Paquete Debian x64" : "Portable x64";
}

/** The card "Información de la Aplicación": facts about the program. */
export function AppInfoCard() {
  const dataFolder = useDataStore((state) => state.dataFolder);
  const appFacts: readonly (readonly [label: string, value: string])[] = [
    ["Nombre:", "Quillmet"],
    ["Distribución:", distributionText(dataFolder)],
    ["Idioma:", "Español (es-ES)"],
    ["Modo de red:", "100% Offline (Sin backend)"],
  ];
  return (
    <SettingsCard icon={Info} title="Información de la Aplicación">
      <dl className="flex flex-col gap-2 text-sm">
        {appFacts.map(([label, value]) => (
          <div
            key={label}
            className="flex items-center justify-between gap-4 rounded-xl px-3.5 py-2.5 bg-white/5 border border-slate-400/20"
          >
            <dt className="shrink-0 whitespace-nowrap text-slate-400">{label}</dt>
            <dd className="font-medium text-white text-right">{value}</dd>
          </div>
        ))}
      </dl>
    </SettingsCard>
  );
}
