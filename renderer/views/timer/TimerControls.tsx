import { FastForward, Pause, Play, RotateCcw } from "lucide-react";
import type { TimerStatus } from "../../model/types";
import { StateTooltip } from "../../kit/StateTooltip";
import { timerToggleName } from "../../model/timer/timerToggle";

export interface TimerControlsProps {
  status: TimerStatus;
  canSkip: boolean;
  onReset: () => void;
  onStart: () => void;
  onPause: () => void;
  onSkip: () => void;
}

/** Reset, start or pause, and skip, in that order. */
export function TimerControls({
  status,
  canSkip,
  onReset,
  onStart,
  onPause,
  onSkip,
}: TimerControlsProps) {
  const running = status === "running";
  return (
    <div className="flex items-center justify-center gap-5">
      <button
        type="button"
        title="Reiniciar temporizador (Esc)"
        aria-label="Reiniciar temporizador"
        disabled={status === "idle"}
        onClick={onReset}
        className="timer-reset-control glass-btn w-14 h-14 rounded-full flex items-center justify-center text-slate-200 disabled:opacity-40 disabled:cursor-not-allowed"
      >
        <RotateCcw aria-hidden="true" className="w-5 h-5" />
      </button>
      <StateTooltip title={running ? "Pausar (Espacio)" : "Iniciar (Espacio)"}>
        <button
          type="button"
          // The engine tells the bus of no change of a name, so a screen
          // reader would go on reading the first one: the name stays, the
          // pressed state (which the bus carries) tells whether it runs, and
          // the live region tells each step, a pause among them.
          aria-label={timerToggleName}
          aria-pressed={running}
          data-timer-main-control=""
          onClick={running ? onPause : onStart}
          className="w-20 h-20 rounded-full flex items-center justify-center text-white bg-gradient-to-br from-violet-500 to-cyan-500 shadow-lg shadow-violet-500/30 hover:scale-105 active:scale-95 transition-transform"
          data-focus-landing=""
        >
          {running ? (
            <Pause aria-hidden="true" className="w-8 h-8" />
          ) : (
            <Play aria-hidden="true" className="w-8 h-8 translate-x-0.5" />
          )}
        </button>
      </StateTooltip>
      {canSkip && (
        <button
          type="button"
          title="Saltar a siguiente fase (Ctrl + N)"
          aria-label="Saltar a siguiente fase"
          onClick={onSkip}
          className="timer-skip-control glass-btn w-14 h-14 rounded-full flex items-center justify-center text-slate-200"
        >
          <FastForward aria-hidden="true" className="w-5 h-5" />
        </button>
      )}
    </div>
  );
}
