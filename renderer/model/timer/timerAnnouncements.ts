// What a change of the timer is called when it is told to a screen reader.
// Only the phase's steps are told (started, paused, resumed, ended and what
// comes next), never the clock, which changes every second.
import type { PhaseType, TimerStatus } from "../types";

export interface TimerMoment {
  type: PhaseType;
  status: TimerStatus;
}

interface PhaseWords {
  name: string;
  started: string;
  paused: string;
  resumed: string;
  ended: string;
}

// "Cuenta atrás" is feminine, the others masculine.
const words: Readonly<Record<PhaseType, PhaseWords>> = {
  pomodoro: {
    name: "Enfoque",
    started: "Enfoque iniciado",
    paused: "Enfoque en pausa",
    resumed: "Enfoque reanudado",
    ended: "Enfoque terminado",
  },
  shortBreak: {
    name: "Descanso corto",
    started: "Descanso corto iniciado",
    paused: "Descanso corto en pausa",
    resumed: "Descanso corto reanudado",
    ended: "Descanso corto terminado",
  },
  longBreak: {
    name: "Descanso largo",
    started: "Descanso largo iniciado",
    paused: "Descanso largo en pausa",
    resumed: "Descanso largo reanudado",
    ended: "Descanso largo terminado",
  },
  stopwatch: {
    name: "Cronómetro",
    started: "Cronómetro iniciado",
    paused: "Cronómetro en pausa",
    resumed: "Cronómetro reanudado",
    ended: "Cronómetro detenido",
  },
  countdown: {
    name: "Cuenta atrás",
    started: "Cuenta atrás iniciada",
    paused: "Cuenta atrás en pausa",
    resumed: "Cuenta atrás reanudada",
    ended: "Cuenta atrás terminada",
  },
};

function wordsFor(type: unknown): PhaseWords {
  return typeof type === "string" && type in words ? words[type as PhaseType] : words.pomodoro;
}

/** A phase cancelled by the reset: not an end, nothing comes next. */
export const timerResetText = "Temporizador reiniciado.";

/**
 * The sentence for the step from `before` to `after`, or null when there is
 * nothing to tell: a phase chosen while idle shows itself where it was chosen,
 * and a timer restored from the last run waits paused without having moved.
 * `byReset` says the step is the user's reset, which leaves the same state
 * as a phase that ended by itself.
 */
export function timerChangeText(
  before: TimerMoment,
  after: TimerMoment,
  byReset = false,
): string | null {
  if (byReset && before.status !== "idle" && after.status === "idle" && before.type === after.type)
    return timerResetText;
  const was = wordsFor(before.type);
  const now = wordsFor(after.type);
  const phaseEnded =
    before.status !== "idle" && (before.type !== after.type || after.status === "idle");
  if (phaseEnded) {
    if (before.type === after.type) return `${was.ended}.`;
    return after.status === "running"
      ? `${was.ended}. ${now.started}.`
      : `${was.ended}. Siguiente: ${now.name.toLocaleLowerCase("es")}.`;
  }
  if (before.status === after.status) return null;
  if (after.status === "running")
    return `${before.status === "paused" ? now.resumed : now.started}.`;
  if (after.status === "paused" && before.status === "running") return `${now.paused}.`;
  return null;
}

/** A distraction noted, with the count of the phase so far. */
export function distractionText(count: number): string {
  return `Distracción anotada: ${count} en esta sesión.`;
}
