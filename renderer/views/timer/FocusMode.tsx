// The full-screen timer: a large ring and clock, what is being worked on, a
// reminder of what to avoid and the essential controls. Entering or leaving
// it never touches the timer; the view only reflects it.
import { findRecord, textField } from "../../model/recordFields";
import { ArrowRight, Eye, EyeOff, Maximize2, Pause, Play } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { firstControlIn, focusIsNowhere } from "../../kit/focusLanding";
import { toggleTimer } from "../../model/timer/timerToggle";
import { useDataStore } from "../../state/dataStore";
import { isWorkPhase, type PhaseType } from "../../model/types";
import { DistractionControls } from "./DistractionControls";
import {
  RING_CIRCUMFERENCE,
  RING_RADIUS,
  arcOffset,
  clockSeconds,
  focusReminder,
  phaseLabel,
} from "./focusModeView";
import { formatRingClock } from "./clockFace";
import { useShownTime } from "./useShownTime";
import { useTimerStore } from "../../state/useTimerStore";

/** What the root hands the full-screen timer. */
export interface FocusModeProps {
  onExit: () => void;
  hideAll: boolean;
  controlsVisible: boolean;
  onToggleHideAll: () => void;
}

/**
 * The ring's arc and the clock are the only parts a tick changes, so they
 * alone follow the running time.
 */
function FocusArc({ color }: { color: string }) {
  const { progress } = useShownTime();
  const offset = arcOffset(progress);
  return (
    <circle
      data-testid="focus-arc"
      cx={150}
      cy={150}
      r={RING_RADIUS}
      fill="none"
      strokeWidth={7}
      strokeLinecap="round"
      strokeDasharray={RING_CIRCUMFERENCE}
      strokeDashoffset={offset}
      style={{
        stroke: color,
        transition: "stroke-dashoffset 300ms ease",
        // A round cap would leave a dot where nothing has elapsed yet.
        visibility: offset >= RING_CIRCUMFERENCE ? "hidden" : "visible",
      }}
    />
  );
}

function FocusClock({ type }: { type: PhaseType }) {
  const { elapsedSec, remainingSec } = useShownTime();
  return <>{formatRingClock(clockSeconds({ type, elapsedSec, remainingSec }))}</>;
}

export function FocusMode({
  onExit,
  hideAll,
  controlsVisible = true,
  onToggleHideAll,
}: FocusModeProps) {
  const type = useTimerStore((state) => state.type);
  const status = useTimerStore((state) => state.status);
  const selectedProjectId = useTimerStore((state) => state.selectedProjectId);
  const selectedTaskId = useTimerStore((state) => state.selectedTaskId);
  const project = useDataStore((state) => findRecord(state.projects, selectedProjectId));
  const task = useDataStore((state) =>
    selectedTaskId ? findRecord(state.tasks, selectedTaskId) : undefined,
  );
  const settings = useDataStore((state) => state.settings);
  const [reminderOpen, setReminderOpen] = useState(true);

  const chromeShown = !hideAll || controlsVisible;
  const reminder = status === "running" && isWorkPhase(type) ? focusReminder(settings) : null;

  const timer = () => useTimerStore.getState();

  // The focus follows the chrome. Shown (on entering, or brought back by a
  // key), its first control takes the focus unless the user holds it
  // elsewhere; hidden, the view itself holds it, so that the next key still
  // reaches the page and brings the controls back.
  const viewRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const focusHere = focusIsNowhere() || document.activeElement === view;
    if (chromeShown) {
      if (focusHere) firstControlIn(view)?.focus();
    } else if (focusHere || view.contains(document.activeElement)) {
      view.focus();
    }
  }, [chromeShown]);

  return (
    <div
      ref={viewRef}
      tabIndex={-1}
      role="region"
      aria-label="Modo foco"
      className="relative flex h-full w-full flex-col items-center justify-center gap-6 p-6 text-slate-100 outline-none"
    >
      {!chromeShown && <p className="sr-only">Pulsa cualquier tecla para mostrar los controles.</p>}
      {chromeShown && (
        <div className="absolute right-6 top-6 flex items-center gap-2">
          <button
            type="button"
            title="Recordar esta opción"
            onClick={onToggleHideAll}
            className="glass-btn flex items-center gap-2 rounded-glass-sm px-3 py-2 text-sm text-slate-200"
          >
            {hideAll ? <Eye size={16} /> : <EyeOff size={16} />}
            {hideAll ? "Mostrar interfaz" : "Ocultar todo"}
          </button>
          <button
            type="button"
            title="Salir del modo foco (Esc)"
            aria-label="Salir del modo foco (Esc)"
            onClick={onExit}
            className="glass-btn rounded-glass-sm p-2 text-slate-200"
          >
            <Maximize2 size={18} />
          </button>
        </div>
      )}

      <div
        className="relative shrink-0"
        style={{ width: "min(65vh, 75vw, 22rem)", height: "min(65vh, 75vw, 22rem)" }}
      >
        <svg viewBox="0 0 300 300" className="h-full w-full -rotate-90" aria-hidden="true">
          <circle
            cx={150}
            cy={150}
            r={RING_RADIUS}
            fill="none"
            strokeWidth={7}
            style={{ stroke: "var(--glass-border)" }}
          />
          <FocusArc color={textField(project, "color", "var(--accent-primary)")} />
        </svg>
        <div className="absolute inset-0 flex flex-col items-center justify-center">
          <div className="text-sm font-medium uppercase tracking-[0.3em] text-slate-400">
            {phaseLabel(type)}
          </div>
          <div
            role="timer"
            aria-live="off"
            className="mt-2 font-mono text-7xl font-bold tracking-tight tabular-nums text-white"
          >
            <FocusClock type={type} />
          </div>
        </div>
      </div>

      {chromeShown && (
        <>
          <div className="text-center">
            <p className="text-xl font-semibold text-white">
              {textField(task, "title", "Sesión de enfoque")}
            </p>
            <p className="mt-1 text-sm text-slate-400">
              {textField(project, "name", "Sin proyecto seleccionado")}
            </p>
          </div>

          {reminder && (
            <div className="glass-subtle max-w-xl rounded-glass-sm px-4 py-3 text-sm text-slate-300">
              <button
                type="button"
                aria-expanded={reminderOpen}
                onClick={() => setReminderOpen((open) => !open)}
                className="font-medium text-amber-300"
              >
                Recordatorio: mantener el foco {reminderOpen ? "−" : "+"}
              </button>
              {reminderOpen && (
                <div className="mt-2 space-y-1">
                  {reminder.apps.length > 0 && <p>Aplicaciones: {reminder.apps.join(", ")}</p>}
                  {reminder.websites.length > 0 && <p>Webs: {reminder.websites.join(", ")}</p>}
                </div>
              )}
            </div>
          )}

          <div className="flex flex-wrap items-center justify-center gap-3">
            <button
              type="button"
              onClick={() => toggleTimer(timer())}
              className="flex items-center gap-2 rounded-glass-sm bg-violet-600 px-6 py-3 font-semibold text-white hover:bg-violet-500"
            >
              {status === "running" ? <Pause size={18} /> : <Play size={18} />}
              {status === "running" ? " Pausar" : status === "paused" ? " Reanudar" : " Empezar"}
            </button>
            <button
              type="button"
              onClick={() => timer().skipPhase()}
              className="glass-btn flex items-center gap-2 rounded-glass-sm px-5 py-3 text-slate-200"
            >
              <ArrowRight size={18} /> Siguiente fase
            </button>
            <DistractionControls />
          </div>

          <p className="text-xs text-slate-500">
            Esc para salir · Ctrl+Shift+F para alternar modo foco
          </p>
        </>
      )}
    </div>
  );
}
