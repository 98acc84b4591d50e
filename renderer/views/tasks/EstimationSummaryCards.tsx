import type { EstimationSummary } from "../../model/statistics/taskEstimation";
import { EstimateFigure } from "./EstimateFigure";
import { textField } from "../../model/recordFields";
import { deviationEntry, titleCase } from "./taskList";

/** How the estimates of every task compare with the recorded pomodoros. */
export function EstimationSummaryCards({ summary }: { summary: EstimationSummary }) {
  return (
    <section aria-label="Resumen de estimaciones" className="space-y-3">
      <div className="grid grid-cols-1 sm:grid-cols-3 gap-3">
        <EstimateFigure
          title="Precisión media"
          value={
            summary.averageAccuracyPercent === null ? "—" : `${summary.averageAccuracyPercent}%`
          }
        />
        <EstimateFigure title="Tendencia de estimación" value={titleCase(summary.tendency)} />
        <EstimateFigure title="Tareas con estimación y sesiones" value={summary.taskCount} />
      </div>
      {summary.largestDeviations.length > 0 && (
        <p className="text-xs text-slate-400">
          {"Mayores desviaciones: "}
          {summary.largestDeviations
            .map(({ task, progress }) =>
              deviationEntry(textField(task, "title"), progress.deviationPomodoros),
            )
            .join(" · ")}
        </p>
      )}
    </section>
  );
}
