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
import { useInView } from "./useInView";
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
  const header = useRef<HTMLElement>(null);
  const headerInView = useInView(header, scroller);

  const selectTab = (tab: SettingsTabId) => {
    // Each tab starts at its top: the tabs share one scrolling panel, and a
    // position kept from a longer tab would hide the new one's beginning.
    if (tab !== activeTab && scroller.current) scroller.current.scrollTop = 0;
    setActiveTab(tab);
    setOpened((current) => (current.has(tab) ? current : new Set(current).add(tab)));
  };

  return (
    <div ref={scroller} className="settings-view flex-1 min-h-0 min-w-0 overflow-y-auto p-6 lg:p-8">
      {/* The notice takes no room wherever it is: it lies over the heading
          or the cards, and lets clicks through to them, so nothing moves
          under the pointer when it appears, goes, or starts to float. */}
      {!headerInView && (
        // Scrolled past the heading, the notice floats at the panel's top so
        // the outcome of an action further down is still seen.
        <div className="sticky top-3 z-30 h-0 max-w-6xl mx-auto flex justify-end pointer-events-none">
          <SettingsNoticeBanner notice={notice} />
        </div>
      )}
      <div className="max-w-6xl mx-auto flex flex-col gap-6">
        <header ref={header} className="relative flex items-start justify-between gap-4 flex-wrap">
          <div className="min-w-0">
            <h2 className="text-2xl font-bold tracking-tight text-white">Ajustes & Preferencias</h2>
            <p className="mt-1 text-sm text-slate-400">
              Configuración global, apariencia, atajos y gestión de copias de seguridad.
            </p>
          </div>
          {headerInView && (
            <div className="absolute top-0 right-0 z-30 flex justify-end pointer-events-none">
              <SettingsNoticeBanner notice={notice} />
            </div>
          )}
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
  );
}
