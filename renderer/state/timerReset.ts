// The reset the user asks for ("¿Reiniciar temporizador?" answered yes). The
// timer's steps are told from its state alone, and a phase cancelled looks
// the same there as a stopwatch stopped or a countdown run out: an idle
// phase of the same type. Whoever tells the steps asks here whether the
// change comes from a reset.
import { useTimerStore } from "./useTimerStore";

let resetting = false;

/** Cancels the running or paused phase, recorded from 60 s on. */
export function resetTimer(): void {
  resetting = true;
  try {
    useTimerStore.getState().reset();
  } finally {
    resetting = false;
  }
}

/** True while `resetTimer` is changing the timer. */
export function timerResetUnderWay(): boolean {
  return resetting;
}
