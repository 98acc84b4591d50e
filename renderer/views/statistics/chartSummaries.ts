// The sentences that sum up the statistics' charts for a screen reader.
import type { DailyPoint, HourBucket } from "../../model/statistics/statistics";
import { hoursText } from "./ChartFigures";

function roundedHours(seconds: number): number {
  return Math.round((seconds / 3600) * 10) / 10;
}

/** "12.5 h en 7 días, 4 con trabajo; el día con más horas, Lun 15: 3 h." */
export function dailySummary(points: readonly DailyPoint[]): string {
  const worked = points.filter((point) => point.durationSec > 0);
  const total = worked.reduce((sum, point) => sum + point.durationSec, 0);
  const best = worked.reduce<DailyPoint | null>(
    (top, point) => (top === null || point.durationSec > top.durationSec ? point : top),
    null,
  );
  const days = points.length === 1 ? "1 día" : `${points.length} días`;
  const base = `${hoursText(roundedHours(total))} en ${days}, ${worked.length} con trabajo`;
  return best
    ? `${base}; el día con más horas, ${best.label}: ${hoursText(best.hours)}.`
    : `${base}.`;
}

/** "Tu mejor momento: 10:00, con 4.5 h acumuladas." */
export function hourlySummary(peak: HourBucket): string {
  return `Tu mejor momento: ${peak.hourLabel}, con ${hoursText(peak.hours)} acumuladas.`;
}
