// What the focus mode draws from the timer and the settings: the phase's
// label, the clock's value, the progress arc and the reminder's lists.
import type { PhaseType, Settings } from "../../model/types";

export const RING_RADIUS = 142;
export const RING_CIRCUMFERENCE = 2 * Math.PI * RING_RADIUS;

export function phaseLabel(type: PhaseType): string {
  switch (type) {
    case "pomodoro":
      return "Enfoque";
    case "stopwatch":
      return "Cronómetro";
    case "countdown":
      return "Cuenta atrás";
    default:
      return "Descanso";
  }
}

/** The stopwatch counts up; every other phase shows what is left. */
export function clockSeconds(timer: {
  type: PhaseType;
  elapsedSec: number;
  remainingSec: number;
}): number {
  return timer.type === "stopwatch" ? timer.elapsedSec : timer.remainingSec;
}

/**
 * The arc shows the elapsed fraction: a dash as long as the circle, shifted
 * back by the part still to come. Empty at the start, closed at the end.
 */
export function arcOffset(progress: number): number {
  const fraction = Number.isFinite(progress) ? Math.min(1, Math.max(0, progress)) : 0;
  return RING_CIRCUMFERENCE * (1 - fraction);
}

export interface FocusReminder {
  apps: string[];
  websites: string[];
}

function texts(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string" && item !== "")
    : [];
}

/** The applications and websites to avoid, or null when there is nothing to remind of. */
export function focusReminder(
  settings: Pick<Settings, "avoidedApps" | "avoidedWebsites">,
): FocusReminder | null {
  const apps = texts(settings.avoidedApps);
  const websites = texts(settings.avoidedWebsites);
  return apps.length || websites.length ? { apps, websites } : null;
}
