import { memo } from "react";
import { GlassCard } from "../../kit/GlassCard";
import type { FocusReport } from "../../model/statistics/focusAnalytics";
import { DistractionRatingBox } from "./DistractionRatingBox";
import { DistractionsBox } from "./DistractionsBox";
import { FocusBox } from "./FocusBox";
import { FocusRow } from "./FocusRow";
import { GroupedRatingsBox } from "./GroupedRatingsBox";
import { ratingText } from "./statsText";
import { TimeBandBox } from "./TimeBandBox";
import { WeeklyTrendBox } from "./WeeklyTrendBox";

/** Focus ratings and distractions over every recorded work session. */
export const FocusPanel = memo(function FocusPanel({ report }: { report: FocusReport }) {
  return (
    <GlassCard>
      <div className="flex flex-wrap items-start justify-between gap-3 mb-4">
        <div>
          <h3 className="text-base font-semibold text-white">Concentración y distracciones</h3>
          <p className="text-xs text-slate-400 mt-1">
            Basado en sesiones de trabajo valoradas y distracciones registradas.
          </p>
        </div>
        <div className="glass-subtle rounded-xl px-3 py-1.5 text-xs text-slate-300">
          Valoraciones: <strong className="text-white">{report.ratedCount}</strong> · Media:{" "}
          <strong className="text-white">
            {report.averageRating === null ? "—" : `${ratingText(report.averageRating)}/5`}
          </strong>
        </div>
      </div>
      {report.insufficientData && (
        <p
          role="note"
          className="mb-4 rounded-xl border border-amber-400/30 bg-amber-500/10 px-3 py-2 text-xs text-amber-300"
        >
          Datos insuficientes: hacen falta al menos 5 sesiones valoradas para mostrar conclusiones
          de concentración fiables.
        </p>
      )}
      <div className="grid grid-cols-1 md:grid-cols-2 xl:grid-cols-3 gap-4">
        <TimeBandBox report={report} />
        <GroupedRatingsBox report={report} />
        <DistractionsBox report={report} />
        <FocusBox title="Distracciones por proyecto">
          {report.distractionsByProject.length === 0 ? (
            <p className="text-slate-500">Sin datos de distracciones por proyecto.</p>
          ) : (
            report.distractionsByProject
              .slice(0, 5)
              .map((group) => (
                <FocusRow key={group.label} label={group.label} value={group.count} />
              ))
          )}
        </FocusBox>
        <DistractionRatingBox report={report} />
        <WeeklyTrendBox report={report} />
      </div>
    </GlassCard>
  );
});
