import clsx from "clsx";
import type { KeyboardEvent } from "react";
import { settingsTabs, type SettingsTabId } from "./settingsTabs";

export interface SettingsTabBarProps {
  activeTab: SettingsTabId;
  onSelect: (tab: SettingsTabId) => void;
}

export const tabButtonId = (tab: SettingsTabId) => `settings-tab-${tab}`;
export const tabPanelId = (tab: SettingsTabId) => `settings-panel-${tab}`;

/** The tab an arrow, Home or End key moves to from `current`, or null. */
export function tabForKey(key: string, current: SettingsTabId): SettingsTabId | null {
  const index = settingsTabs.findIndex((tab) => tab.id === current);
  const last = settingsTabs.length - 1;
  const target =
    key === "ArrowRight"
      ? (index + 1) % settingsTabs.length
      : key === "ArrowLeft"
        ? (index + last) % settingsTabs.length
        : key === "Home"
          ? 0
          : key === "End"
            ? last
            : null;
  return target === null ? null : settingsTabs[target].id;
}

/** The row of the seven settings tabs, never wrapped; the active one is highlighted. */
export function SettingsTabBar({ activeTab, onSelect }: SettingsTabBarProps) {
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, tab: SettingsTabId) => {
    const next = tabForKey(event.key, tab);
    if (!next) return;
    event.preventDefault();
    onSelect(next);
    document.getElementById(tabButtonId(next))?.focus();
  };

  return (
    <div
      role="tablist"
      aria-label="Secciones de ajustes"
      className="glass-subtle rounded-2xl p-1.5 flex gap-1"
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
            onKeyDown={(event) => onKeyDown(event, id)}
            // The seven names fit one row only in a wide window: below that
            // the others show their icon, their name in the tooltip.
            title={active ? undefined : label}
            className={clsx(
              "flex items-center gap-2 rounded-xl px-3.5 py-2 text-sm font-medium whitespace-nowrap transition-colors duration-200",
              active
                ? "text-white bg-white/15 border border-white/20 shadow-lg shadow-violet-500/10"
                : "text-slate-300 border border-transparent hover:text-white hover:bg-white/5",
            )}
          >
            <Icon
              aria-hidden="true"
              className={clsx("w-4 h-4", active ? "text-violet-400" : "text-slate-400")}
            />
            <span className={active ? undefined : "sr-only min-[1440px]:not-sr-only"}>{label}</span>
          </button>
        );
      })}
    </div>
  );
}
