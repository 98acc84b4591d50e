import type { ProjectShare } from "../../model/calendar/calendarDayDetail";
import { segmentTooltip, shareText } from "./dayDetailText";

export interface ProjectDistributionProps {
  shares: readonly ProjectShare[];
}

/** The day's time by project: one bar of segments and a legend in the same order. */
export function ProjectDistribution({ shares }: ProjectDistributionProps) {
  return (
    <section
      aria-labelledby="day-detail-distribution"
      className="rounded-2xl bg-white/5 border border-white/10 p-4"
    >
      <h3
        id="day-detail-distribution"
        className="text-xs font-semibold uppercase tracking-wider text-slate-400 mb-3"
      >
        Distribución por Proyecto
      </h3>
      <div className="flex w-full h-3 rounded-full overflow-hidden bg-white/5">
        {shares.map((share, index) => (
          <div
            key={`${share.projectId ?? ""}-${index}`}
            title={segmentTooltip(share.projectName, share.percentage)}
            className="h-full"
            style={{ width: `${share.percentage}%`, background: share.projectColor }}
          />
        ))}
      </div>
      <ul className="grid grid-cols-2 gap-x-4 gap-y-1.5 mt-3">
        {shares.map((share, index) => (
          <li
            key={`${share.projectId ?? ""}-${index}`}
            className="flex items-center gap-2 min-w-0 text-xs"
          >
            <span
              aria-hidden="true"
              className="w-2.5 h-2.5 rounded-full shrink-0"
              style={{ background: share.projectColor }}
            />
            <span className="truncate text-slate-200" title={share.projectName}>
              {share.projectName}
            </span>
            <span className="ml-auto shrink-0 tabular-nums text-slate-400">
              {shareText(share.durationSec, share.percentage)}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}
