// What the calendar shows, worked out from the records and the reference
// date: titles, stepping through months and weeks, the daily goal, the
// texts of cells and cards, and which sessions each week column lists.
import type { CSSProperties } from "react";
import {
  addDays,
  dateKeyOf,
  formatDuration,
  localDate,
  monthNames,
  startOfWeek,
  toDateKey,
} from "../../model/calendar/calendar";
import { instantOf } from "../../model/calendar/calendarSpans";
import { unknownProjectColor } from "../../model/calendar/calendarDayDetail";
import { matchesProject } from "../../model/calendar/calendarSlices";
import {
  positionsStartingOrEndingWithin,
  sessionTimeIndexOf,
} from "../../model/calendar/sessionTimeIndex";
import { isObject } from "../../model/records";
import { nonEmptyTextField, numberField, textField } from "../../model/recordFields";
import type { Project, Session } from "../../model/types";

export type CalendarMode = "month" | "week";
export type StepDirection = -1 | 1;
export type HeatLevel = 0 | 1 | 2 | 3 | 4;

/** The goal the calendar measures days against when the setting is unusable. */
export const fallbackDailyGoalMin = 240;

/** The fallback name of a session whose project is gone, in rows and cards. */
export const generalProjectName = "General";

/**
 * The daily goal in minutes. A goal of 0, a negative one or one that is not
 * a number would make every day with any work a full day (or no day ever
 * one), and the footer would read "0.0h" or "NaNh"; such values read as
 * the default four hours.
 */
export function effectiveDailyGoalMin(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0
    ? value
    : fallbackDailyGoalMin;
}

/** "Meta diaria: 4.0h". */
export function dailyGoalText(dailyGoalMin: unknown): string {
  return `Meta diaria: ${(effectiveDailyGoalMin(dailyGoalMin) / 60).toFixed(1)}h`;
}

/** Each word with a capital initial, as the calendar's titles are shown. */
export function capitalizeWords(text: string): string {
  return text.replace(/(^|\s)(\p{L})/gu, (_, space: string, letter: string) => {
    return space + letter.toLocaleUpperCase("es");
  });
}

/** The title as written: "Marzo 2025", "3 - 9 de Marzo 2025" or "29 Diciembre - 4 Enero 2026". */
export function calendarTitle(mode: CalendarMode, reference: Date): string {
  if (mode === "month") {
    return `${monthNames[reference.getMonth()]} ${reference.getFullYear()}`;
  }
  const monday = startOfWeek(reference);
  const sunday = addDays(monday, 6);
  if (monday.getMonth() === sunday.getMonth() && monday.getFullYear() === sunday.getFullYear()) {
    return `${monday.getDate()} - ${sunday.getDate()} de ${monthNames[monday.getMonth()]} ${monday.getFullYear()}`;
  }
  return (
    `${monday.getDate()} ${monthNames[monday.getMonth()]} - ` +
    `${sunday.getDate()} ${monthNames[sunday.getMonth()]} ${sunday.getFullYear()}`
  );
}

/**
 * The reference date one page back or forward: the same day of the
 * neighbouring month, or its last day when that month is shorter (31 March
 * goes back to 28 or 29 February), or seven days in week mode.
 */
export function stepReference(reference: Date, mode: CalendarMode, direction: StepDirection): Date {
  if (mode === "week") return addDays(reference, 7 * direction);
  const year = reference.getFullYear();
  const monthIndex = reference.getMonth() + direction;
  const lastDay = localDate(year, monthIndex + 1, 0).getDate();
  return localDate(
    year,
    monthIndex,
    Math.min(reference.getDate(), lastDay),
    reference.getHours(),
    reference.getMinutes(),
    reference.getSeconds(),
    reference.getMilliseconds(),
  );
}

/** A month cell's tooltip: "7 Marzo: 2h 15m", "0s" for an empty day. */
export function cellTooltip(date: Date, totalSec: number): string {
  return `${date.getDate()} ${monthNames[date.getMonth()]}: ${formatDuration(totalSec)}`;
}

const weekdayNames = ["domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"];

/** A day in full, as a screen reader says it: "jueves, 17 de diciembre de 2026". */
export function fullDateText(date: Date): string {
  return (
    `${weekdayNames[date.getDay()]}, ${date.getDate()} de ` +
    `${monthNames[date.getMonth()].toLocaleLowerCase("es")} de ${date.getFullYear()}`
  );
}

/** A day button's name: the date in full, and its time when it has any ("…, 26m"). */
export function dayButtonName(date: Date, totalSec: number): string {
  return totalSec > 0 ? `${fullDateText(date)}, ${formatDuration(totalSec)}` : fullDateText(date);
}

/** A legend square's tooltip: "3 nivel". */
export function legendTooltip(level: HeatLevel): string {
  return `${level} nivel`;
}

/**
 * A month cell's colours: the level's fill, a border of that fill mixed
 * with the glass border, and for a full day a soft glow with an inner top
 * line. The fill is written as `var(--heat-N)` so theme rules can tell the
 * level from the inline style.
 */
export function heatCellStyle(level: HeatLevel, today = false): CSSProperties {
  const fill = `var(--heat-${level})`;
  const style: CSSProperties = {
    background: fill,
    borderColor: `color-mix(in srgb, ${fill}, var(--glass-border) 35%)`,
  };
  const shadows: string[] = [];
  // Today's ring stands apart from any fill, its own colour included (OLED's
  // full day is the ring's cyan): a band of the page's background lies
  // between them. It is one of the cell's shadows, as the full day's glow
  // is, so that neither replaces the other.
  if (today) shadows.push("0 0 0 2px var(--background), 0 0 0 4px var(--today-ring)");
  if (level === 4) {
    shadows.push(
      "0 0 14px color-mix(in srgb, var(--heat-4), transparent 55%)",
      "inset 0 1px 0 var(--glass-glow)",
    );
  }
  if (shadows.length > 0) style.boxShadow = shadows.join(", ");
  return style;
}

function pad2(value: number): string {
  return String(value).padStart(2, "0");
}

/** "HH:MM" of a date's local time, 24-hour, as the calendar and the form show times. */
export function localClockText(date: Date): string {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

/** "HH:MM" of an instant in local time; "--:--" when the text is not a time. */
export function clockText(iso: unknown): string {
  const ms = instantOf(iso);
  return Number.isNaN(ms) ? "--:--" : localClockText(new Date(ms));
}

/** "22:30 - 01:15": the session's real local times. */
export function sessionTimeRange(session: Session): string {
  return `${clockText(session.startedAt)} - ${clockText(session.endedAt)}`;
}

/** The whole session in minutes, "60m", as the week cards show it. */
export function sessionMinutesText(session: Session): string {
  return `${Math.round(numberField(session, "durationSec", 0) / 60)}m`;
}

/** The project a session names, when it still exists. */
export function projectOf(
  session: Session,
  projects: ReadonlyMap<string, Project>,
): Project | undefined {
  const id = nonEmptyTextField(session, "projectId");
  return id === null ? undefined : projects.get(id);
}

const sixDigitColor = /^#[0-9a-f]{6}$/i;

/**
 * A week card's colours. A project's colour text gets the alpha digits "25"
 * (about 15 %); a colour in another form is mixed instead, since appending
 * digits to it would not be a colour. Without a project the card takes the
 * OLED theme's accent there and violet elsewhere.
 */
export function sessionCardStyle(project: Project | undefined, colorTheme: unknown): CSSProperties {
  const color = textField(project, "color");
  if (color === "") {
    if (colorTheme === "oled") {
      return {
        background: "color-mix(in srgb, var(--accent-primary) 15%, transparent)",
        borderLeft: "3px solid var(--accent-primary)",
      };
    }
    return {
      background: `${unknownProjectColor}25`,
      borderLeft: `3px solid ${unknownProjectColor}`,
    };
  }
  return {
    background: sixDigitColor.test(color)
      ? `${color}25`
      : `color-mix(in srgb, ${color} 15%, transparent)`,
    borderLeft: `3px solid ${color}`,
  };
}

export interface WeekColumn {
  date: Date;
  dateKey: string;
  sessions: Session[];
}

function localKeyOf(iso: unknown): string | null {
  const ms = instantOf(iso);
  return Number.isNaN(ms) ? null : toDateKey(new Date(ms));
}

/**
 * The week page's columns: the sessions that pass the filter and whose
 * start or end falls on each date, earliest start first. A session over
 * three or more dates shows only on its first and last one; a session with
 * one unreadable time still shows on the date of the other.
 */
export function weekColumns(
  sessions: readonly Session[],
  days: readonly Date[],
  projectId?: string | null,
): WeekColumn[] {
  const columns = days.map((date) => ({
    date,
    dateKey: dateKeyOf(date.getFullYear(), date.getMonth(), date.getDate()),
    sessions: [] as { session: Session; sortMs: number }[],
  }));
  const byKey = new Map(columns.map((column) => [column.dateKey, column]));
  // Only the sessions that start or end within the dates shown are looked at.
  let fromMs = Number.POSITIVE_INFINITY;
  let toMs = Number.NEGATIVE_INFINITY;
  for (const date of days) {
    const [year, monthIndex, day] = [date.getFullYear(), date.getMonth(), date.getDate()];
    fromMs = Math.min(fromMs, localDate(year, monthIndex, day).getTime());
    toMs = Math.max(toMs, localDate(year, monthIndex, day + 1).getTime());
  }
  const index = sessionTimeIndexOf(sessions);
  positionsStartingOrEndingWithin(index, fromMs, toMs).forEach((position) => {
    const session = sessions[position];
    if (!isObject(session) || !matchesProject(session, projectId)) return;
    const startKey = localKeyOf(session.startedAt);
    const endKey = localKeyOf(session.endedAt);
    const startMs = instantOf(session.startedAt);
    const sortMs = Number.isNaN(startMs) ? instantOf(session.endedAt) : startMs;
    for (const key of new Set([startKey, endKey])) {
      const column = key === null ? undefined : byKey.get(key);
      column?.sessions.push({ session, sortMs });
    }
  });
  return columns.map(({ date, dateKey, sessions: listed }) => ({
    date,
    dateKey,
    // Stable, so equal starts keep the store's order.
    sessions: listed.sort((a, b) => a.sortMs - b.sortMs).map(({ session }) => session),
  }));
}

/** What a key press in the month grid asks for: the key and whether Shift is held. */
export interface GridKey {
  key: string;
  shiftKey: boolean;
}

/**
 * The day a key moves to from `day` in the month grid, as calendar grids
 * do: the arrows by a day and a week, Home and End to the week's Monday and
 * Sunday, PageUp and PageDown by a month (with Shift, a year) on the same
 * day, or the month's last when it is shorter. Null for a key the grid does
 * not take.
 */
export function dayAfterKey(day: Date, { key, shiftKey }: GridKey): Date | null {
  switch (key) {
    case "ArrowLeft":
      return addDays(day, -1);
    case "ArrowRight":
      return addDays(day, 1);
    case "ArrowUp":
      return addDays(day, -7);
    case "ArrowDown":
      return addDays(day, 7);
    case "Home":
      return startOfWeek(day);
    case "End":
      return addDays(startOfWeek(day), 6);
    case "PageUp":
    case "PageDown": {
      const direction = key === "PageUp" ? -1 : 1;
      const months = shiftKey ? 12 * direction : direction;
      const lastDay = localDate(day.getFullYear(), day.getMonth() + months + 1, 0).getDate();
      return localDate(
        day.getFullYear(),
        day.getMonth() + months,
        Math.min(day.getDate(), lastDay),
      );
    }
    default:
      return null;
  }
}
