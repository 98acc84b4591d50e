import clsx from "clsx";
import { Maximize } from "lucide-react";
import { windowBridge } from "../../host/bridges/windowBridge";
import { phaseTabs } from "./timerFace";
import { useTimerStore } from "../../state/useTimerStore";

function enterFocusMode(): void {
  // The root follows the window into full screen and shows the focus mode.
  windowBridge.toggleFullscreen(true).catch((error: unknown) => {
    console.error("No se pudo activar el modo foco:", error);
  });
}

/** The mode tabs and the focus-mode button. */
export function TimerHeader() {
  const type = useTimerStore((state) => state.type);
  const setTimerType = useTimerStore((state) => state.setTimerType);

  return (
    <div className="flex items-center justify-between gap-3">
      {/* One row down to the smallest window: narrower, the tabs draw closer
          and the focus-mode button keeps its icon alone. */}
      <div className="glass-subtle rounded-2xl p-1 flex gap-1">
        {phaseTabs.map((tab) => {
          const active = tab.type === type;
          return (
            <button
              key={tab.type}
              type="button"
              aria-pressed={active}
              onClick={() => setTimerType(tab.type)}
              className={clsx(
                "timer-phase-tab px-2 min-[1060px]:px-3.5 py-2 rounded-xl text-[13px] min-[1060px]:text-sm font-medium whitespace-nowrap transition-colors duration-200 border",
                active
                  ? "text-white bg-white/15 border-white/20 shadow-lg shadow-violet-500/10"
                  : "text-slate-400 border-transparent hover:text-white hover:bg-white/5",
              )}
            >
              {tab.label}
            </button>
          );
        })}
      </div>
      <button
        type="button"
        title="Entrar en modo foco (F11 o Ctrl+Shift+F)"
        aria-label="Modo foco"
        onClick={enterFocusMode}
        className="glass-btn shrink-0 px-3.5 py-2 rounded-xl text-sm font-medium text-slate-200 flex items-center gap-2"
      >
        <Maximize aria-hidden="true" className="w-4 h-4" />
        <span className="hidden min-[1060px]:inline">Modo foco</span>
      </button>
    </div>
  );
}
