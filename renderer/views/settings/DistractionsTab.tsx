import { AppWindow, Globe, ShieldAlert } from "lucide-react";
import { useDataStore } from "../../state/dataStore";
import type { Settings } from "../../model/types";
import { AvoidListCard } from "./AvoidListCard";
import { checkProcessName, checkReminder, textList } from "./avoidLists";
import { SettingsCard } from "./SettingsCard";
import type { SettingsTabProps } from "./settingsNotices";
import { ToggleRow } from "./ToggleRow";

/** The tab "Avisos de distracción": the warnings' switch and the two lists. */
export function DistractionsTab(notices: SettingsTabProps) {
  const settings = useDataStore((state) => state.settings);
  const updateSettings = useDataStore((state) => state.updateSettings);

  // Saved at once; a failed save shows as the store's error in the data tab.
  // The blocker sync sends the new state to the host on its own.
  const save = (changes: Partial<Settings>) => void updateSettings(changes);

  return (
    <div className="flex flex-col gap-6 max-w-3xl">
      <SettingsCard icon={ShieldAlert} title="Avisos durante el trabajo">
        <p className="text-sm text-slate-300">
          Mientras una fase de trabajo está en marcha, Quillmet revisa cada 20 segundos si alguno de
          los procesos que añadas está ejecutándose. Si lo encuentra, muestra un aviso como máximo
          una vez por proceso y sesión. Los avisos se pausan cuando el temporizador está pausado o
          en descanso.
        </p>
        <ToggleRow
          title="Activar avisos de procesos"
          help="Esta función solo avisa; no cierra ni bloquea aplicaciones."
          checked={settings.enableBlockerWarnings === true}
          onChange={(checked) => save({ enableBlockerWarnings: checked })}
        />
        <p className="text-xs text-slate-400">
          Quillmet compara únicamente nombres de procesos con esta lista. No lee ventanas, historial
          de navegación ni actividad de otras aplicaciones. Los nombres detectados no se guardan;
          solo se conserva el número total de avisos en cada sesión. Las webs de abajo son
          recordatorios y nunca se visitan ni se comprueban.
        </p>
      </SettingsCard>
      <AvoidListCard
        {...notices}
        icon={AppWindow}
        title="Aplicaciones a evitar"
        intro={
          <>
            Añade el nombre del proceso, por ejemplo{" "}
            <code className="font-mono text-cyan-300">discord.exe</code> o{" "}
            <code className="font-mono text-cyan-300">msedge.exe</code>.
          </>
        }
        fieldLabel="Nombre del proceso a evitar"
        placeholder="discord.exe"
        entries={textList(settings.avoidedApps)}
        entryStyle="code"
        emptyText="Aún no has añadido procesos."
        removeTitle="Quitar de la lista"
        addedText="Proceso añadido a la lista."
        check={checkProcessName}
        onChange={(avoidedApps) => save({ avoidedApps })}
      />
      <AvoidListCard
        {...notices}
        icon={Globe}
        title="Webs como recordatorio"
        intro="Solo se muestran en el modo foco. Quillmet no controla ni lee el navegador."
        fieldLabel="Recordatorio de web a evitar"
        placeholder="Redes sociales, noticias…"
        entries={textList(settings.avoidedWebsites)}
        entryStyle="text"
        emptyText="Aún no has añadido recordatorios web."
        removeTitle="Quitar recordatorio"
        addedText="Recordatorio añadido."
        check={checkReminder}
        onChange={(avoidedWebsites) => save({ avoidedWebsites })}
      />
    </div>
  );
}
