// Numbers turned into what the calendar shows: heat levels and short
// duration texts.

/** Four hours: the default daily goal. */
export const defaultHeatGoalSec = 14_400;

/** 0 for no time; else 1 to 4 by the share of the goal: from 30 %, 60 % and 100 %. */
export function heatLevel(
  seconds: number,
  goalSec: number = defaultHeatGoalSec,
): 0 | 1 | 2 | 3 | 4 {
  if (!(seconds > 0)) return 0;
  const ratio = seconds / goalSec;
  if (ratio >= 1) return 4;
  if (ratio >= 0.6) return 3;
  if (ratio >= 0.3) return 2;
  return 1;
}

/**
 * "2h 15m", "1h", "25m" or "45s": seconds only below a minute, minutes
 * dropped when 0. Fractions of a second are dropped first, so a stored
 * 59.6 reads 59s and never prints its decimals; a value that is not a
 * number reads 0s.
 */
export function formatDuration(seconds: number): string {
  const whole = Number.isFinite(seconds) ? Math.floor(seconds) : 0;
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  if (hours > 0 && minutes > 0) return `${hours}h ${minutes}m`;
  if (hours > 0) return `${hours}h`;
  if (minutes > 0) return `${minutes}m`;
  return `${whole}s`;
}
