import clsx from "clsx";
import {
  Calendar,
  ChartColumn,
  Check,
  ChevronDown,
  ListTodo,
  Palette,
  Settings,
  Timer,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { useDataStore } from "../state/dataStore";
import { announceSaved } from "../state/saveOutcome";
import { isThemeId, themeIds, themeTable, type ThemeId } from "../kit/themes";

export type TabId = "timer" | "tasks" | "calendar" | "stats" | "settings";

export interface NavigationTab {
  id: TabId;
  label: string;
  icon: LucideIcon;
}

/** The tabs in the order the sidebar lists them. */
export const navigationTabs: readonly NavigationTab[] = [
  { id: "timer", label: "Temporizador", icon: Timer },
  { id: "tasks", label: "Tareas", icon: ListTodo },
  { id: "calendar", label: "Calendario", icon: Calendar },
  { id: "stats", label: "Estadísticas", icon: ChartColumn },
  { id: "settings", label: "Ajustes", icon: Settings },
];

export interface SidebarProps {
  activeTab: TabId;
  onSelectTab: (tab: TabId) => void;
}

/**
 * Closes the open theme list as a menu closes: on Escape, which then does
 * nothing else (the page's own Escape waits until the list is gone), and on a
 * press or a focus anywhere outside the picker. Escape inside the list puts
 * the focus back on the button that opened it, not on nothing.
 */
function useThemeListDismissal(
  open: boolean,
  picker: RefObject<HTMLElement | null>,
  button: RefObject<HTMLElement | null>,
  close: () => void,
) {
  useEffect(() => {
    if (!open) return;
    const outside = (target: EventTarget | null) =>
      !(target instanceof Node && picker.current?.contains(target));
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      // Caught on the way down, before the page's shortcuts hear it.
      event.preventDefault();
      event.stopPropagation();
      if (!outside(document.activeElement)) button.current?.focus();
      close();
    };
    const onPointerDown = (event: Event) => {
      if (outside(event.target)) close();
    };
    const onFocusIn = (event: FocusEvent) => {
      if (outside(event.target)) close();
    };
    window.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("pointerdown", onPointerDown, true);
    document.addEventListener("focusin", onFocusIn, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("pointerdown", onPointerDown, true);
      document.removeEventListener("focusin", onFocusIn, true);
    };
  }, [open, picker, button, close]);
}

function swatchBackground(themeId: ThemeId): string {
  return `linear-gradient(120deg, ${themeTable[themeId].preview.join(", ")})`;
}

/** The navigation column: tabs, the theme picker and the status box. */
export function Sidebar({ activeTab, onSelectTab }: SidebarProps) {
  const colorTheme: unknown = useDataStore((state) => state.settings.colorTheme);
  const updateSettings = useDataStore((state) => state.updateSettings);
  const [themeMenuOpen, setThemeMenuOpen] = useState(false);
  const themePicker = useRef<HTMLDivElement>(null);
  const themeButton = useRef<HTMLButtonElement>(null);
  const closeThemeMenu = useCallback(() => setThemeMenuOpen(false), []);
  useThemeListDismissal(themeMenuOpen, themePicker, themeButton, closeThemeMenu);

  const currentTheme: ThemeId = isThemeId(colorTheme) ? colorTheme : "aurora";
  const currentName = themeTable[currentTheme].name;

  const chooseTheme = (themeId: ThemeId) => {
    setThemeMenuOpen(false);
    // A failed save is reported by the store itself; the theme stays on screen.
    // The picker's name says the new theme, a change the bus does not carry.
    void announceSaved(
      () => updateSettings({ colorTheme: themeId }),
      `Tema de color: ${themeTable[themeId].name}.`,
    );
  };

  return (
    <aside className="app-sidebar w-64 min-w-0 h-full shrink-0 p-4 flex flex-col justify-between z-10">
      <nav className="nav-panel glass rounded-glass p-3 flex flex-col space-y-1.5 shadow-2xl">
        <div className="nav-section-label px-3 py-2 text-[11px] font-semibold tracking-wider text-slate-400 uppercase">
          Navegación
        </div>
        {navigationTabs.map(({ id, label, icon: Icon }) => {
          const active = id === activeTab;
          return (
            <button
              key={id}
              type="button"
              title={label}
              aria-current={active ? "page" : undefined}
              onClick={() => onSelectTab(id)}
              className={clsx(
                "nav-button relative flex items-center space-x-3 px-3.5 py-2.5 rounded-xl text-sm font-medium transition-colors duration-200 text-left group",
                active
                  ? "text-white bg-white/15 shadow-lg shadow-violet-500/10 border border-white/20"
                  : "text-slate-300 hover:text-white hover:bg-white/5",
              )}
            >
              {active && (
                <span
                  data-testid="nav-active-marker"
                  className="absolute left-1.5 w-1 h-5 rounded-full bg-gradient-to-b from-violet-400 to-cyan-400 shadow-[0_0_8px_#8b5cf6]"
                />
              )}
              <Icon
                aria-hidden="true"
                className={clsx(
                  "w-4 h-4 transition-transform duration-200 group-hover:scale-110",
                  active ? "text-violet-400" : "text-slate-400 group-hover:text-slate-200",
                )}
              />
              <span className="nav-label tracking-wide">{label}</span>
            </button>
          );
        })}
      </nav>

      <div ref={themePicker} className="relative mt-3">
        {/* Named for what it picks: the theme's name alone does not say so. */}
        <button
          ref={themeButton}
          type="button"
          title={currentName}
          aria-label={`Tema de color: ${currentName}`}
          aria-expanded={themeMenuOpen}
          onClick={() => setThemeMenuOpen((open) => !open)}
          className="w-full nav-theme-button glass-btn rounded-xl px-3 py-2.5 flex items-center gap-2 text-sm"
        >
          <Palette aria-hidden="true" className="w-4 h-4 text-accent" />
          <span className="nav-label flex-1 text-left">{currentName}</span>
          <ChevronDown aria-hidden="true" className="w-3.5 h-3.5 nav-label" />
        </button>
        {themeMenuOpen && (
          <div className="absolute z-30 left-0 bottom-full mb-2 w-56 glass-strong rounded-xl p-1.5 shadow-xl">
            {themeIds.map((themeId) => (
              <button
                key={themeId}
                type="button"
                aria-current={themeId === currentTheme ? "true" : undefined}
                onClick={() => chooseTheme(themeId)}
                className={clsx(
                  "w-full text-left px-3 py-2 rounded-lg text-sm flex items-center gap-2 hover:bg-white/10",
                  themeId === currentTheme && "bg-white/15",
                )}
              >
                <span className="theme-swatch" style={{ background: swatchBackground(themeId) }} />
                <span className="flex-1">{themeTable[themeId].name}</span>
                {/* A shade alone does not mark it: OLED flattens the fills. */}
                {themeId === currentTheme && (
                  <Check aria-hidden="true" className="theme-current-mark w-4 h-4 text-accent" />
                )}
              </button>
            ))}
          </div>
        )}
      </div>

      <div className="nav-status glass-subtle rounded-glass-sm p-3.5 text-xs text-slate-400 flex items-center justify-between">
        <div className="flex items-center gap-2">
          <span className="w-2 h-2 rounded-full bg-emerald-400 animate-pulse shadow-[0_0_8px_#34d399]" />
          <div className="nav-status-text">Local &amp; Portable</div>
        </div>
        <div className="nav-status-text font-mono text-[10px] text-slate-500">100% Offline</div>
      </div>
    </aside>
  );
}
