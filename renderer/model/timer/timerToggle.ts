// The one play/pause rule shared by the Space key, the global shortcut and
// the mini window's button.
import type { TimerActions, TimerState } from "./types";

type Toggleable = Pick<TimerState, "status"> & Pick<TimerActions, "start" | "pause" | "resume">;

/** Pauses a running timer, resumes a paused one and starts an idle one. */
export function toggleTimer(timer: Toggleable): void {
  if (timer.status === "running") timer.pause();
  else if (timer.status === "paused") timer.resume();
  else timer.start();
}

/**
 * The name of the buttons that follow this rule, whatever the timer's
 * state: their pressed state tells whether it runs.
 */
export const timerToggleName = "Iniciar / Pausar temporizador";
