import { GlobalShortcutCard } from "./GlobalShortcutCard";
import type { SettingsTabProps } from "./settingsNotices";
import { WindowShortcutsCard } from "./WindowShortcutsCard";

/** The tab "Atajos de Teclado": the window's keys and the global shortcut. */
export function ShortcutsTab(notices: SettingsTabProps) {
  return (
    <div className="grid grid-cols-1 md:grid-cols-2 gap-6 items-start">
      <WindowShortcutsCard />
      <GlobalShortcutCard {...notices} />
    </div>
  );
}
