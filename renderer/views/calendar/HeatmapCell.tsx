import clsx from "clsx";
import { formatDuration } from "../../model/calendar/calendar";
import { cellTooltip, dayButtonName, heatCellStyle, type HeatLevel } from "./calendarViewModel";

export interface HeatmapCellProps {
  dateKey: string;
  /** The one day of the grid that Tab stops at; the arrows move between the others. */
  tabStop: boolean;
  date: Date;
  totalSec: number;
  level: HeatLevel;
  inMonth: boolean;
  today: boolean;
  onOpen: () => void;
}

/** One day of the month page, coloured by its heat level; a click opens the day. */
export function HeatmapCell({
  dateKey,
  tabStop,
  date,
  totalSec,
  level,
  inMonth,
  today,
  onOpen,
}: HeatmapCellProps) {
  return (
    <button
      type="button"
      data-day={dateKey}
      tabIndex={tabStop ? 0 : -1}
      title={cellTooltip(date, totalSec)}
      // The number alone does not say which month a cell of the next or last one is in.
      aria-label={dayButtonName(date, totalSec)}
      aria-current={today ? "date" : undefined}
      onClick={onOpen}
      style={heatCellStyle(level, today)}
      className={clsx(
        "heatmap-cell relative flex flex-col justify-between min-h-0 rounded-xl border p-2 text-left",
        level === 3 && "heatmap-cell-strong",
        level === 4 && "heatmap-cell-full",
        !inMonth && "opacity-30",
      )}
    >
      <span className="flex items-center gap-1">
        <span
          className={clsx(
            "heatmap-cell-text text-sm leading-none",
            today ? "font-bold" : "font-medium",
            // On the two strongest fills (the third is cyan, as today's
            // number is) the number takes the fill's own text colour,
            // today's too: the ring marks it there.
            level < 3 && (today ? "text-cyan-400" : "text-slate-200"),
          )}
        >
          {date.getDate()}
        </span>
        {today && (
          <span
            aria-hidden="true"
            className={clsx(
              "w-1.5 h-1.5 rounded-full",
              level < 3 ? "bg-cyan-400" : "heatmap-cell-text bg-current",
            )}
          />
        )}
      </span>
      {totalSec > 0 && (
        <span
          className={clsx(
            "heatmap-cell-text self-end font-mono tabular-nums text-[11px] leading-none",
            level < 3 && "text-slate-100",
          )}
        >
          {formatDuration(totalSec)}
        </span>
      )}
    </button>
  );
}
