import { useRef, useState, type ComponentType } from "react";
import { AppearanceTab } from "./AppearanceTab";
import { DataTab } from "./DataTab";
import { DistractionsTab } from "./DistractionsTab";
import { GeneralTab } from "./GeneralTab";
import { GoalsTab } from "./GoalsTab";
import type { SettingsTabProps } from "./settingsNotices";
import { SettingsNoticeBanner } from "./SettingsNoticeBanner";
import { SettingsTabBar, tabButtonId, tabPanelId } from "./SettingsTabBar";
import { initialSettingsTab, settingsTabs, type SettingsTabId } from "./settingsTabs";
import { ShortcutsTab } from "./ShortcutsTab";
import { TimerTab } from "./TimerTab";
import { useSettingsNotices } from "./useSettingsNotices";

const tabContents: Record<SettingsTabId, ComponentType<SettingsTabProps>> = {
  general: GeneralTab,
  timer: TimerTab,
  goals: GoalsTab,
  appearance: AppearanceTab,
  shortcuts: ShortcutsTab,
  distractions: DistractionsTab,
  data: DataTab,
};

/**
 * The settings tab of the main window: heading, the one notice area, the
 * seven tabs. A tab stays mounted once opened, so what was typed in it
 * survives a visit to another tab; leaving the view starts everything anew.
 */
export function SettingsView() {
  const { notice, notices } = useSettingsNotices();
  const [activeTab, setActiveTab] = useState<SettingsTabId>(initialSettingsTab);
  const [opened, setOpened] = useState<ReadonlySet<SettingsTabId>>(
    () => new Set([initialSettingsTab]),
  );

  const scroller = useRef<HTMLDivElement>(null);

  const selectTab = (tab: SettingsTabId) => {
    // Each tab starts at its top: the tabs share one scrolling panel, and a
    // position kept from a longer tab would hide the new one's beginning.
    if (tab !== activeTab && scroller.current) scroller.current.scrollTop = 0;
    setActiveTab(tab);
    setOpened((current) => (current.has(tab) ? current : new Set(current).add(tab)));
  };

  return (
    <div className="flex-1 min-h-0 min-w-0 flex flex-col">
      {/* Scrolled always, so the tabs that fit keep the scrollbar's room
          and the page does not jump sideways between them and the others. */}
      <div ref={scroller} className="settings-view flex-1 min-h-0 overflow-y-scroll p-6 lg:p-8">
        <div className="max-w-6xl mx-auto flex flex-col gap-6">
          <header className="min-w-0">
            <h2 className="text-2xl font-bold tracking-tight text-white">Ajustes & Preferencias</h2>
            <p className="mt-1 text-sm text-slate-400">
              Configuración global, apariencia, atajos y gestión de copias de seguridad.
            </p>
          </header>
          <SettingsTabBar activeTab={activeTab} onSelect={selectTab} />
          {settingsTabs.map(({ id }) => {
            if (!opened.has(id)) return null;
            const Content = tabContents[id];
            return (
              <div
                key={id}
                id={tabPanelId(id)}
                role="tabpanel"
                aria-labelledby={tabButtonId(id)}
                hidden={id !== activeTab}
              >
                <Content {...notices} />
              </div>
            );
          })}
        </div>
      </div>
      <SettingsNoticeBanner notice={notice} />
    </div>
  );
}
