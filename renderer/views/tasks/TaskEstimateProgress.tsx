import clsx from "clsx";
import type { TaskProgress } from "../../model/statistics/taskEstimation";
import { deviationText } from "./taskList";

/** The bar of a task with an estimate, and how far the work is from it. */
export function TaskEstimateProgress({ progress }: { progress: TaskProgress }) {
  return (
    <div className="mt-3 space-y-1.5">
      <div
        className="h-1.5 w-full rounded-full bg-slate-400/20 overflow-hidden"
        role="progressbar"
        aria-label="Progreso de la estimación"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={progress.progressPercent}
      >
        <div
          className={clsx(
            "h-full rounded-full",
            !progress.overEstimate && "bg-gradient-to-r from-violet-500 to-cyan-400",
          )}
          style={{
            width: `${progress.progressPercent}%`,
            ...(progress.overEstimate ? { backgroundColor: "var(--accent-secondary)" } : {}),
          }}
        />
      </div>
      <div className="flex items-center justify-between gap-3 text-xs text-slate-400">
        <div>{progress.progressPercent}% de la estimación</div>
        <div>{deviationText(progress.deviationPomodoros)}</div>
      </div>
    </div>
  );
}
