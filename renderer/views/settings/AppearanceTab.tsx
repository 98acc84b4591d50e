import { Palette } from "lucide-react";
import { themeIds } from "../../kit/themes";
import { useDataStore } from "../../state/dataStore";
import type { Settings } from "../../model/types";
import { activeThemeId, glassModeNote, modeChoices, oledModeNote } from "./appearanceChoices";
import { ModeButton } from "./ModeButton";
import { SettingsCard } from "./SettingsCard";
import { ThemeCard } from "./ThemeCard";

/** The tab "Apariencia": the colour theme and the light or dark mode. */
export function AppearanceTab() {
  const colorTheme: unknown = useDataStore((state) => state.settings.colorTheme);
  const mode: unknown = useDataStore((state) => state.settings.theme);
  const updateSettings = useDataStore((state) => state.updateSettings);

  // The root component restyles the page from the saved settings; a failed
  // save shows as the store's error in the data tab.
  const save = (changes: Partial<Settings>) => void updateSettings(changes);
  const activeTheme = activeThemeId(colorTheme);
  // OLED is always dark; the stored mode waits, unchanged, for another theme.
  const oled = activeTheme === "oled";

  return (
    <SettingsCard icon={Palette} title="Tema & Estilo Visual" className="max-w-xl">
      <div className="flex flex-col gap-1">
        <h4 className="text-sm font-semibold text-white">Tema de color</h4>
        <p className="text-xs text-slate-400">
          La paleta es independiente del modo claro u oscuro.
        </p>
      </div>
      <div className="grid grid-cols-1 sm:grid-cols-2 gap-3">
        {themeIds.map((themeId) => (
          <ThemeCard
            key={themeId}
            themeId={themeId}
            selected={themeId === activeTheme}
            onSelect={(id) => save({ colorTheme: id })}
          />
        ))}
      </div>
      <div className="grid grid-cols-3 gap-3">
        {modeChoices.map((choice) => (
          <ModeButton
            key={choice.id}
            choice={choice}
            selected={choice.id === mode}
            disabled={oled}
            onSelect={(id) => save({ theme: id })}
          />
        ))}
      </div>
      <p className="text-xs text-slate-400">{oled ? oledModeNote : glassModeNote}</p>
    </SettingsCard>
  );
}
