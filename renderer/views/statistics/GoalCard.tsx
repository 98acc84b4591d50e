import { memo } from "react";
import clsx from "clsx";
import { Sparkles, type LucideIcon } from "lucide-react";
import { GlassCard } from "../../kit/GlassCard";
import { formatDuration } from "../../model/calendar/calendar";
import { goalHoursText, goalProgress } from "./statsText";

export interface GoalCardProps {
  title: string;
  icon: LucideIcon;
  progressLabel: string;
  workSec: number;
  goalSec: number;
  /** The bar's gradient while the goal is not met. */
  pendingGradient: string;
}

/** Progress towards the daily or the weekly goal. */
export const GoalCard = memo(function GoalCard({
  title,
  icon: Icon,
  progressLabel,
  workSec,
  goalSec,
  pendingGradient,
}: GoalCardProps) {
  const { percent, met } = goalProgress(workSec, goalSec);
  return (
    <GlassCard className="flex flex-col gap-4">
      <div className="flex items-center justify-between gap-3">
        <div className="flex items-center gap-2">
          <Icon className="w-4 h-4 text-cyan-400" aria-hidden="true" />
          <h3 className="text-base font-semibold text-white">{title}</h3>
        </div>
        {met && (
          <span className="inline-flex items-center gap-1 px-2.5 py-1 rounded-full text-xs font-semibold bg-emerald-500/15 border border-emerald-400/40 text-emerald-300 animate-pulse">
            <Sparkles className="w-3.5 h-3.5" aria-hidden="true" />
            ¡Completada!
          </span>
        )}
      </div>
      <div className="flex items-center justify-between gap-3 text-sm">
        <div className="text-slate-400">{progressLabel}</div>
        <div className="text-slate-200 font-medium tabular-nums">
          {`${formatDuration(workSec)} / ${goalHoursText(goalSec)}h (${percent}%)`}
        </div>
      </div>
      <div
        className="h-2 w-full rounded-full bg-slate-400/20 overflow-hidden"
        role="progressbar"
        aria-label={title}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
      >
        <div
          className={clsx(
            "h-full rounded-full bg-gradient-to-r transition-[width] duration-500",
            met
              ? "from-emerald-400 to-cyan-400 shadow-[0_0_12px_rgba(16,185,129,0.6)]"
              : pendingGradient,
          )}
          style={{ width: `${percent}%` }}
        />
      </div>
    </GlassCard>
  );
});
