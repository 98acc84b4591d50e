import { MonitorCog, TriangleAlert } from "lucide-react";
import { useDataStore } from "../../state/dataStore";
import type { Settings } from "../../model/types";
import { AppInfoCard } from "./AppInfoCard";
import { SettingsCard } from "./SettingsCard";
import type { SettingsTabProps } from "./settingsNotices";
import { ToggleRow } from "./ToggleRow";
import { useLaunchOnStartup } from "./useLaunchOnStartup";
import { useTrayShown } from "./useTrayShown";

/** Said beside the tray options where no panel shows the tray icon. */
export const trayMissingText =
  "La bandeja del sistema no está disponible en este escritorio: cerrar la ventana sale de Quillmet y minimizar la deja en la barra de tareas.";

/** The tab "General": desktop behaviour and the application's details. */
export function GeneralTab(notices: SettingsTabProps) {
  const settings = useDataStore((state) => state.settings);
  const updateSettings = useDataStore((state) => state.updateSettings);
  const launch = useLaunchOnStartup(notices);
  const trayShown = useTrayShown();

  // A failed save shows as the store's error in the data tab.
  const save = (changes: Partial<Settings>) => void updateSettings(changes);

  return (
    <div className="grid grid-cols-1 md:grid-cols-2 gap-6 items-start">
      <SettingsCard icon={MonitorCog} title="Comportamiento en el escritorio">
        <div className="flex flex-col gap-2.5">
          <ToggleRow
            title="Pedir valoración al terminar el trabajo"
            help="Solo para sesiones guardadas de al menos un minuto. Puedes omitirla."
            checked={settings.enableFocusRating !== false}
            onChange={(checked) => save({ enableFocusRating: checked })}
          />
          <ToggleRow
            title="Minimizar a la bandeja del sistema (Tray)"
            help="Oculta la ventana sin interrumpir los temporizadores."
            checked={settings.minimizeToTray === true}
            onChange={(checked) => save({ minimizeToTray: checked })}
          />
          <ToggleRow
            title="Cerrar ventana mantiene app en bandeja"
            help="El temporizador sigue activo al hacer clic en cerrar."
            checked={settings.closeToTray === true}
            onChange={(checked) => save({ closeToTray: checked })}
          />
          {!trayShown && (
            <div
              role="note"
              className="flex items-start gap-2 rounded-xl px-4 py-3 text-xs bg-amber-500/10 border border-amber-500/30 text-amber-300"
            >
              <TriangleAlert aria-hidden="true" className="w-4 h-4 shrink-0" />
              {/* A div: the engine leaves a span laid out as a flex item, and its
                  text, out of the accessibility tree. */}
              <div className="min-w-0 break-words">{trayMissingText}</div>
            </div>
          )}
          <ToggleRow
            title="Iniciar automáticamente con la sesión"
            help="Arranca Quillmet al encender el ordenador."
            checked={launch.checked}
            disabled={launch.changing}
            onChange={(checked) => void launch.change(checked)}
          />
        </div>
      </SettingsCard>
      <AppInfoCard />
    </div>
  );
}
