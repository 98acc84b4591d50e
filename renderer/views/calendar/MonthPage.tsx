import { useMemo } from "react";
import { heatLevel, monthGrid, toDateKey, weekdayShortNames } from "../../model/calendar/calendar";
import { GlassCard } from "../../kit/GlassCard";
import { dailyGoalText } from "./calendarViewModel";
import { HeatLegend } from "./HeatLegend";
import { HeatmapCell } from "./HeatmapCell";

export interface MonthPageProps {
  reference: Date;
  /** Today's date key, which the page highlights. */
  todayKey: string;
  totals: ReadonlyMap<string, number>;
  dailyGoalMin: number;
  onOpenDay: (dateKey: string) => void;
}

/** The month as a heat map: a header of weekdays, the grid of days and the goal with the legend. */
export function MonthPage({
  reference,
  todayKey,
  totals,
  dailyGoalMin,
  onOpenDay,
}: MonthPageProps) {
  const year = reference.getFullYear();
  const monthIndex = reference.getMonth();
  const days = useMemo(() => monthGrid(year, monthIndex), [year, monthIndex]);
  const goalSec = dailyGoalMin * 60;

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
