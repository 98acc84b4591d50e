import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { heatLevel, monthGrid, toDateKey, weekdayShortNames } from "../../model/calendar/calendar";
import { GlassCard } from "../../kit/GlassCard";
import { dailyGoalText, dayAfterKey } from "./calendarViewModel";
import { HeatLegend } from "./HeatLegend";
import { HeatmapCell } from "./HeatmapCell";

export interface MonthPageProps {
  reference: Date;
  /** Today's date key, which the page highlights. */
  todayKey: string;
  totals: ReadonlyMap<string, number>;
  dailyGoalMin: number;
  onOpenDay: (dateKey: string) => void;
  /** A key moved the focus to a day of another month, which the page then shows. */
  onMoveTo: (day: Date) => void;
}

/** The date key of the day `target` is, or null for anything else. */
function dayOf(target: EventTarget): string | null {
  return target instanceof HTMLElement ? (target.dataset.day ?? null) : null;
}

/**
 * The grid is one Tab stop: the day that last had the focus, else today,
 * else the 1st, when that day is in the month shown.
 */
function tabStopOf(days: readonly Date[], monthIndex: number, wanted: readonly string[]): string {
  const inMonth = new Set(
    days.filter((date) => date.getMonth() === monthIndex).map((date) => toDateKey(date)),
  );
  return wanted.find((key) => inMonth.has(key)) ?? [...inMonth][0] ?? "";
}

/** The month as a heat map: a header of weekdays, the grid of days and the goal with the legend. */
export function MonthPage({
  reference,
  todayKey,
  totals,
  dailyGoalMin,
  onOpenDay,
  onMoveTo,
}: MonthPageProps) {
  const year = reference.getFullYear();
  const monthIndex = reference.getMonth();
  const days = useMemo(() => monthGrid(year, monthIndex), [year, monthIndex]);
  const goalSec = dailyGoalMin * 60;
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const tabStop = tabStopOf(days, monthIndex, focusedKey ? [focusedKey, todayKey] : [todayKey]);
  const gridRef = useRef<HTMLDivElement>(null);
  // Set by a key that moved the focus: the day it moved to takes it once drawn.
  const moved = useRef(false);

  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    gridRef.current?.querySelector<HTMLElement>(`[data-day="${tabStop}"]`)?.focus();
  });

  // The arrows move between the days and the page's own month keys are left
  // alone (the key is consumed); the grid keeps only the Tab stop.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const fromKey = dayOf(event.target);
    const from = days.find((date) => toDateKey(date) === fromKey);
    const to = from ? dayAfterKey(from, event) : null;
    if (!to) return;
    event.preventDefault();
    moved.current = true;
    setFocusedKey(toDateKey(to));
    if (to.getMonth() !== monthIndex || to.getFullYear() !== year) onMoveTo(to);
  };

  return (
    <GlassCard className="flex-1 min-h-0 flex flex-col !p-4">
      <div className="grid grid-cols-7 gap-2 mb-2 shrink-0">
        {weekdayShortNames.map((name) => (
          <div
            key={name}
            className="text-center text-[11px] font-semibold uppercase tracking-wider text-slate-400"
          >
            {name}
          </div>
        ))}
      </div>
      <div
        ref={gridRef}
        onKeyDown={onKeyDown}
        // A day focused by a click or by Tab is where the keys go on from.
        onFocus={(event) => setFocusedKey(dayOf(event.target) ?? focusedKey)}
        className="grid grid-cols-7 gap-2 flex-1 min-h-[16rem]"
        style={{
          gridTemplateRows: `repeat(${Math.max(1, days.length / 7)}, minmax(2.75rem, 1fr))`,
        }}
      >
        {days.map((date) => {
          const key = toDateKey(date);
          const total = totals.get(key) ?? 0;
          return (
            <HeatmapCell
              key={key}
              dateKey={key}
              tabStop={key === tabStop}
              date={date}
              totalSec={total}
              level={heatLevel(total, goalSec)}
              inMonth={date.getMonth() === monthIndex}
              today={key === todayKey}
              onOpen={() => onOpenDay(key)}
            />
          );
        })}
      </div>
      <div className="flex items-center justify-between flex-wrap gap-2 mt-3 shrink-0">
        <div className="text-xs text-slate-400">{dailyGoalText(dailyGoalMin)}</div>
        <HeatLegend />
      </div>
    </GlassCard>
  );
}
