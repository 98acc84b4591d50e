import clsx from "clsx";
import { settingsTabs, type SettingsTabId } from "./settingsTabs";

export interface SettingsTabBarProps {
  activeTab: SettingsTabId;
  onSelect: (tab: SettingsTabId) => void;
}

export const tabButtonId = (tab: SettingsTabId) => `settings-tab-${tab}`;
export const tabPanelId = (tab: SettingsTabId) => `settings-panel-${tab}`;

/** The row of the seven settings tabs; the active one is highlighted. */
export function SettingsTabBar({ activeTab, onSelect }: SettingsTabBarProps) {
  return (
    <div
      role="tablist"
      aria-label="Secciones de ajustes"
      className="glass-subtle rounded-2xl p-1.5 flex flex-wrap gap-1"
    >
      {settingsTabs.map(({ id, label, icon: Icon }) => {
        const active = id === activeTab;
        return (
          <button
            key={id}
            id={tabButtonId(id)}
            type="button"
            role="tab"
            aria-selected={active}
            aria-controls={tabPanelId(id)}
            onClick={() => onSelect(id)}
            className={clsx(
              "flex items-center gap-2 rounded-xl px-3.5 py-2 text-sm font-medium transition-all duration-200",
              active
                ? "text-white bg-white/15 border border-white/20 shadow-lg shadow-violet-500/10"
                : "text-slate-300 border border-transparent hover:text-white hover:bg-white/5",
            )}
          >
            <Icon
              aria-hidden="true"
              className={clsx("w-4 h-4", active ? "text-violet-400" : "text-slate-400")}
            />
            {label}
          </button>
        );
      })}
    </div>
  );
}
