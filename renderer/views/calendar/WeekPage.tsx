import clsx from "clsx";
import { useMemo } from "react";
import { GlassCard } from "../../kit/GlassCard";
import {
  formatDuration,
  startOfWeek,
  weekDays,
  weekdayShortNames,
} from "../../model/calendar/calendar";
import type { Project, Session } from "../../model/types";
import { dayButtonName, weekColumns } from "./calendarViewModel";
import { WeekSessionCard } from "./WeekSessionCard";

export interface WeekPageProps {
  reference: Date;
  /** Today's date key, which the page highlights. */
  todayKey: string;
  sessions: readonly Session[];
  projectId: string | undefined;
  projects: ReadonlyMap<string, Project>;
  totals: ReadonlyMap<string, number>;
  colorTheme: unknown;
  onOpenDay: (dateKey: string) => void;
  onEditSession: (session: Session) => void;
}

// The tint of an empty day in the month page, so both pages read alike in every theme.
const emptyDayStyle = {
  background: "var(--heat-0)",
  borderColor: "color-mix(in srgb, var(--heat-0), var(--glass-border) 35%)",
};

/** Seven day headers over seven columns of session cards, Monday first. */
export function WeekPage(props: WeekPageProps) {
  const { reference, sessions, projectId, projects, totals, colorTheme } = props;
  const mondayMs = startOfWeek(reference).getTime();
  const columns = useMemo(
    () => weekColumns(sessions, weekDays(new Date(mondayMs)), projectId),
    [sessions, mondayMs, projectId],
  );

  return (
    <GlassCard className="flex-1 min-h-0 flex flex-col !p-4">
      <div className="grid grid-cols-7 gap-2 flex-1 min-h-0">
        {columns.map((column, index) => {
          const total = totals.get(column.dateKey) ?? 0;
          const today = column.dateKey === props.todayKey;
          return (
            <section
              key={column.dateKey}
              aria-label={`${weekdayShortNames[index]} ${column.date.getDate()}`}
              className="flex flex-col min-h-0 min-w-0 gap-2"
            >
              <button
                type="button"
                onClick={() => props.onOpenDay(column.dateKey)}
                aria-label={dayButtonName(column.date, total)}
                aria-current={today ? "date" : undefined}
                style={today ? undefined : emptyDayStyle}
                className={clsx(
                  "shrink-0 rounded-xl border px-2 py-2 text-center transition-[filter] hover:brightness-110",
                  today ? "bg-cyan-400/15 border-cyan-400/40 text-cyan-300" : "text-slate-300",
                )}
              >
                <span className="block text-[11px] font-semibold uppercase tracking-wider">
                  {weekdayShortNames[index]}
                </span>
                <span
                  className={clsx(
                    "block text-lg font-bold",
                    today ? "text-cyan-300" : "text-white",
                  )}
                >
                  {column.date.getDate()}
                </span>
                <span className="block text-[11px] font-mono tabular-nums text-slate-400">
                  {total > 0 ? formatDuration(total) : <span aria-hidden="true">-</span>}
                </span>
              </button>
              <div
                style={{ background: "var(--heat-0)" }}
                className="flex-1 min-h-0 overflow-y-auto space-y-1.5 rounded-xl p-1"
              >
                {column.sessions.length === 0 ? (
                  <p className="text-center text-[11px] text-slate-500 pt-3">Sin sesiones</p>
                ) : (
                  column.sessions.map((session, position) => (
                    <WeekSessionCard
                      key={`${session.id}-${position}`}
                      session={session}
                      projects={projects}
                      colorTheme={colorTheme}
                      day={column.date}
                      onEdit={() => props.onEditSession(session)}
                    />
                  ))
                )}
              </div>
            </section>
          );
        })}
      </div>
    </GlassCard>
  );
}
