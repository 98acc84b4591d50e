import type { FocusReport } from "../../model/statistics/focusAnalytics";
import { FocusBox } from "./FocusBox";

/** Bar height in pixels for a week's mean rating; weeks without one get a faint line. */
export function trendBarHeight(average: number): number {
  return Math.max(4, (average / 5) * 56);
}

/** The mean rating of each of the last eight weeks, oldest first. */
export function WeeklyTrendBox({ report }: { report: FocusReport }) {
  return (
    <FocusBox title="Tendencia semanal de concentración">
      <div className="h-20 flex items-end justify-between gap-1.5">
        {report.weeklyTrend.map((week) => {
          const rated = week.count > 0 && week.average > 0;
          return (
            <div
              key={week.label}
              className="flex-1 flex flex-col items-center justify-end gap-1 h-full min-w-0"
              title={`${week.label}: ${week.count} valoraciones`}
            >
              <div
                className="w-full max-w-[1.5rem] rounded-t"
                data-testid="trend-bar"
                style={{
                  height: rated ? trendBarHeight(week.average) : 2,
                  opacity: rated ? 1 : 0.2,
                  backgroundColor: "var(--accent-primary)",
                }}
              />
              <span className="text-[9px] text-slate-400 tabular-nums">{week.label}</span>
            </div>
          );
        })}
      </div>
      {report.insufficientData && (
        <p className="text-slate-500">Datos insuficientes para interpretar la tendencia.</p>
      )}
    </FocusBox>
  );
}
