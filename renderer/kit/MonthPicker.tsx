import clsx from "clsx";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import {
  addDays,
  monthGrid,
  monthNames,
  parseDateKey,
  startOfWeek,
  toDateKey,
  weekdayShortNames,
} from "../model/calendar/calendar";
import { spokenDate } from "./dateText";
import { IconButton } from "./IconButton";

export interface MonthPickerProps {
  /** The day chosen so far ("YYYY-MM-DD"), or "" for none. */
  value: string;
  /** The day the keyboard starts on when none is chosen. */
  today: string;
  /** The last day that may be chosen, if any. */
  max?: string;
  onChoose: (key: string) => void;
  /** Escape: the picker is to close without a choice. */
  onCancel: () => void;
}

const fullWeekdays = ["lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"];

function monthOf(key: string) {
  const date = parseDateKey(key);
  return { year: date.getFullYear(), month: date.getMonth() };
}

/** The same day of another month, the month's last where it has no such day (31/01 → 28/02). */
function monthsLater(key: string, months: number): string {
  const date = parseDateKey(key);
  const target = new Date(date.getFullYear(), date.getMonth() + months, 1);
  const lastDay = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  target.setDate(Math.min(date.getDate(), lastDay));
  return toDateKey(target);
}

/** Where a key moves the keyboard's day, or null for a key the grid does not take. */
function movedDay(key: string, event: KeyboardEvent): string | null {
  const day = parseDateKey(key);
  switch (event.key) {
    case "ArrowLeft":
      return toDateKey(addDays(day, -1));
    case "ArrowRight":
      return toDateKey(addDays(day, 1));
    case "ArrowUp":
      return toDateKey(addDays(day, -7));
    case "ArrowDown":
      return toDateKey(addDays(day, 7));
    case "Home":
      return toDateKey(startOfWeek(day));
    case "End":
      return toDateKey(addDays(startOfWeek(day), 6));
    case "PageUp":
      return monthsLater(key, event.shiftKey ? -12 : -1);
    case "PageDown":
      return monthsLater(key, event.shiftKey ? 12 : 1);
    default:
      return null;
  }
}

/**
 * A month of days to choose one from, the week from Monday, drawn in the
 * theme. The keyboard moves a day at a time with the arrows, to the week's
 * ends with Home and End and a month (a year with Shift) with PageUp and
 * PageDown; Return or Space chooses. Each day is named in full for a screen
 * reader, which hears the name as the day takes the focus.
 */
export function MonthPicker({ value, today, max, onChoose, onCancel }: MonthPickerProps) {
  const headingId = useId();
  const [active, setActive] = useState(() =>
    value !== "" ? value : max !== undefined && today > max ? max : today,
  );
  const grid = useRef<HTMLTableElement>(null);
  const { year, month } = monthOf(active);
  const days = monthGrid(year, month);
  const weeks = Array.from({ length: days.length / 7 }, (_, row) =>
    days.slice(row * 7, row * 7 + 7),
  );
  const choosable = (key: string) => max === undefined || key <= max;

  // The keyboard's day follows the key that moved it, into the next month too.
  const focusOnActive = useRef(true);
  useEffect(() => {
    if (!focusOnActive.current) return;
    grid.current?.querySelector<HTMLElement>("[tabindex='0']")?.focus();
  }, [active]);

  const showMonth = (months: number) => {
    // The arrows beside the month's name keep the focus where it is.
    focusOnActive.current = false;
    setActive(monthsLater(active, months));
  };

  const onGridKey = (event: KeyboardEvent<HTMLTableElement>) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      if (choosable(active)) onChoose(active);
      return;
    }
    const next = movedDay(active, event);
    if (next === null) return;
    event.preventDefault();
    focusOnActive.current = true;
    setActive(next);
  };

  return (
    <div
      className="month-picker"
      onKeyDown={(event) => {
        if (event.key !== "Escape") return;
        // Escape closes the picker only, not the dialog it may be in.
        event.preventDefault();
        event.stopPropagation();
        onCancel();
      }}
    >
      <div className="flex items-center justify-between gap-2 mb-2">
        <IconButton
          icon={ChevronLeft}
          label="Mes anterior"
          onClick={() => showMonth(-1)}
          className="month-picker-step"
        />
        <h3 id={headingId} className="text-sm font-semibold">
          {monthNames[month]} {year}
        </h3>
        <IconButton
          icon={ChevronRight}
          label="Mes siguiente"
          onClick={() => showMonth(1)}
          className="month-picker-step"
        />
      </div>
      <table ref={grid} role="grid" aria-labelledby={headingId} onKeyDown={onGridKey}>
        <thead>
          <tr>
            {weekdayShortNames.map((name, column) => (
              <th key={name} scope="col" abbr={fullWeekdays[column]}>
                {name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {weeks.map((week) => (
            <tr key={toDateKey(week[0])}>
              {week.map((day) => {
                const key = toDateKey(day);
                const enabled = choosable(key);
                return (
                  <td
                    key={key}
                    role="gridcell"
                    tabIndex={key === active ? 0 : -1}
                    aria-label={spokenDate(key)}
                    aria-selected={key === value}
                    aria-current={key === today ? "date" : undefined}
                    aria-disabled={enabled ? undefined : true}
                    className={clsx(
                      "month-picker-day",
                      day.getMonth() !== month && "month-picker-outside",
                    )}
                    onClick={() => {
                      if (enabled) onChoose(key);
                    }}
                  >
                    {day.getDate()}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
