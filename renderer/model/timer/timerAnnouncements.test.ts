import { describe, expect, it } from "vitest";
import type { PhaseType, TimerStatus } from "../types";
import { timerChangeText } from "./timerAnnouncements";

const at = (type: PhaseType, status: TimerStatus) => ({ type, status });

describe("what a step of the timer is called", () => {
  it.each<[string, ReturnType<typeof at>, ReturnType<typeof at>, string | null]>([
    ["a start", at("pomodoro", "idle"), at("pomodoro", "running"), "Enfoque iniciado."],
    ["a pause", at("pomodoro", "running"), at("pomodoro", "paused"), "Enfoque en pausa."],
    [
      "a resume",
      at("shortBreak", "paused"),
      at("shortBreak", "running"),
      "Descanso corto reanudado.",
    ],
    [
      "an end with the next waiting",
      at("pomodoro", "running"),
      at("shortBreak", "idle"),
      "Enfoque terminado. Siguiente: descanso corto.",
    ],
    [
      "an end with the next started at once",
      at("longBreak", "running"),
      at("pomodoro", "running"),
      "Descanso largo terminado. Enfoque iniciado.",
    ],
    [
      "a countdown's end",
      at("countdown", "running"),
      at("countdown", "idle"),
      "Cuenta atrás terminada.",
    ],
    [
      "a countdown's start",
      at("countdown", "idle"),
      at("countdown", "running"),
      "Cuenta atrás iniciada.",
    ],
    [
      "a stopwatch stopped",
      at("stopwatch", "paused"),
      at("stopwatch", "idle"),
      "Cronómetro detenido.",
    ],
    ["a phase chosen while idle", at("pomodoro", "idle"), at("stopwatch", "idle"), null],
    ["a timer restored from the last run", at("pomodoro", "idle"), at("pomodoro", "paused"), null],
    ["no change", at("pomodoro", "running"), at("pomodoro", "running"), null],
  ])("%s", (_what, before, after, text) => {
    expect(timerChangeText(before, after)).toBe(text);
  });

  it.each<[string, ReturnType<typeof at>, ReturnType<typeof at>, string | null]>([
    [
      "a paused focus phase",
      at("pomodoro", "paused"),
      at("pomodoro", "idle"),
      "Temporizador reiniciado.",
    ],
    [
      "a running stopwatch",
      at("stopwatch", "running"),
      at("stopwatch", "idle"),
      "Temporizador reiniciado.",
    ],
    // A phase that had ended before the reset came is told as its end.
    [
      "a phase that ended first",
      at("pomodoro", "running"),
      at("shortBreak", "idle"),
      "Enfoque terminado. Siguiente: descanso corto.",
    ],
    ["an idle timer", at("pomodoro", "idle"), at("pomodoro", "idle"), null],
  ])("a reset of %s", (_what, before, after, text) => {
    expect(timerChangeText(before, after, true)).toBe(text);
  });

  it("reads a phase type it does not know as a focus phase", () => {
    const odd = { type: "siesta" as PhaseType, status: "idle" as TimerStatus };
    expect(timerChangeText(odd, { ...odd, status: "running" })).toBe("Enfoque iniciado.");
  });
});
