import clsx from "clsx";
import { useMemo } from "react";
import { useDataStore } from "../../state/dataStore";
import { dailyGoalProgress, todayWorkSeconds } from "../../model/statistics/dailyGoal";
import { useTodayKey } from "../../kit/useTodayKey";

/** Today's recorded work against the daily goal. The running phase counts once it is recorded. */
export function DailyGoal() {
  const sessions = useDataStore((state) => state.sessions);
  // Until a long history is in, the figures are left out rather than shown
  // wrong: the card keeps its place, and fills in a moment later.
  const historyPending = useDataStore((state) => state.pendingList === "sessions");
  const goal: unknown = useDataStore((state) => state.settings.dailyGoalMin);
  const todayKey = useTodayKey();
  const workSec = useMemo(() => todayWorkSeconds(sessions, todayKey), [sessions, todayKey]);
  const progress = dailyGoalProgress(workSec, goal);

  return (
    <div className="flex flex-col gap-2">
      {/* Each part keeps to one line; where the card is too narrow for the
          three, the figures go to a line of their own. */}
      <div className="flex flex-wrap items-center justify-between gap-x-3 gap-y-1 text-sm">
        <div className="flex items-center gap-2 whitespace-nowrap">
          <div className="font-semibold text-white">Meta Diaria</div>
          {progress.reached && !historyPending && (
            <div className="animate-pulse-glow text-xs font-semibold text-emerald-300 bg-emerald-500/15 border border-emerald-400/30 rounded-full px-2 py-0.5">
              ✨ ¡Alcanzada!
            </div>
          )}
        </div>
        <div
          className={clsx(
            "text-slate-300 tabular-nums whitespace-nowrap",
            historyPending && "invisible",
          )}
        >
          {progress.text}
        </div>
      </div>
      <div
        role="progressbar"
        aria-label="Meta Diaria"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={historyPending ? undefined : progress.percent}
        aria-busy={historyPending}
        className="h-2 rounded-full bg-slate-400/20 overflow-hidden"
      >
        <div
          className={clsx(
            "h-full rounded-full bg-gradient-to-r transition-[width] duration-500",
            progress.reached ? "from-emerald-400 to-cyan-400" : "from-violet-500 to-cyan-400",
          )}
          style={{ width: historyPending ? 0 : `${progress.percent}%` }}
        />
      </div>
    </div>
  );
}
