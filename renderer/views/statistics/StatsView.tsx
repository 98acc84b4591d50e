// The statistics tab: the chosen period's figures and charts, the streak,
// the goals and the concentration panel. It only reads the store.
import {
  Award,
  Calendar,
  Clock,
  Flame,
  Sparkles,
  Target,
  TrendingDown,
  TrendingUp,
  Zap,
} from "lucide-react";
import { useState } from "react";
import { formatDuration, toDateKey } from "../../model/calendar/calendar";
import type { PeriodKind } from "../../model/statistics/statistics";
import { CustomRangeFields } from "./CustomRangeFields";
import { DailyChart } from "./DailyChart";
import { FocusPanel } from "./FocusPanel";
import { GoalCard } from "./GoalCard";
import { HourlyChart } from "./HourlyChart";
import { PeriodPicker } from "./PeriodPicker";
import { ProjectDistributionChart } from "./ProjectDistributionChart";
import { comparisonText, peakBandText, streakDaysText } from "./statsText";
import { SummaryCard } from "./SummaryCard";
import { useStatsFigures } from "./useStatsFigures";
import { useThemeColors } from "./useThemeColors";

function initialCustomDates() {
  const now = new Date();
  return { start: toDateKey(new Date(now.getTime() - 30 * 86_400_000)), end: toDateKey(now) };
}

export function StatsView() {
  const [kind, setKind] = useState<PeriodKind>("month");
  const [initialDates] = useState(initialCustomDates);
  const [customStart, setCustomStart] = useState(initialDates.start);
  const [customEnd, setCustomEnd] = useState(initialDates.end);
  const figures = useStatsFigures(kind, customStart, customEnd);
  const colors = useThemeColors();
  const { summary, streak, hourly } = figures;
  const peak = hourly.peakHour && hourly.peakHour.durationSec > 0 ? hourly.peakHour : null;

  return (
    <div className="h-full overflow-y-auto">
      <div className="p-6 lg:p-8 space-y-6 max-w-[110rem] mx-auto">
        <header className="flex flex-col xl:flex-row xl:items-end xl:justify-between gap-4">
          <div>
            <h1 className="text-2xl font-bold text-white">Estadísticas &amp; Analítica</h1>
            <p className="text-sm text-slate-400 mt-1">
              Analiza tus hábitos de concentración, distribución por proyectos y mejores momentos
              del día.
            </p>
          </div>
          <PeriodPicker selected={kind} onSelect={setKind} />
        </header>

        {kind === "custom" && (
          <CustomRangeFields
            start={customStart}
            end={customEnd}
            onStartChange={setCustomStart}
            onEndChange={setCustomEnd}
          />
        )}

        <div className="grid grid-cols-1 sm:grid-cols-2 2xl:grid-cols-4 gap-4">
          <SummaryCard
            title="Horas Productivas"
            icon={Clock}
            footer={
              summary.hasPrevData && summary.diffPercent !== null ? (
                summary.diffPercent >= 0 ? (
                  <div className="flex items-center gap-1 text-emerald-400">
                    <TrendingUp className="w-3.5 h-3.5" aria-hidden="true" />
                    {comparisonText(summary.diffPercent)}
                  </div>
                ) : (
                  <div className="flex items-center gap-1 text-rose-400">
                    <TrendingDown className="w-3.5 h-3.5" aria-hidden="true" />
                    {comparisonText(summary.diffPercent)}
                  </div>
                )
              ) : (
                <div className="italic text-slate-500">Sin datos previos</div>
              )
            }
          >
            {formatDuration(summary.totalDurationSec)}
          </SummaryCard>
          <SummaryCard
            title="Racha de Productividad"
            icon={Flame}
            footer={
              <>
                <Award className="w-3.5 h-3.5 text-amber-400" aria-hidden="true" />
                <div>
                  Récord histórico: <strong className="text-white">{streak.bestStreak} días</strong>
                </div>
              </>
            }
          >
            {streakDaysText(streak.currentStreak)}
          </SummaryCard>
          <SummaryCard
            title="Sesiones & Ritmo"
            icon={Zap}
            footer={
              <div>
                Promedio:{" "}
                <strong className="text-white">
                  {formatDuration(summary.avgSessionDurationSec)}
                </strong>{" "}
                por sesión
              </div>
            }
          >
            {summary.workSessionCount}{" "}
            <span className="text-sm font-medium text-slate-400">sesiones</span>
          </SummaryCard>
          <SummaryCard
            title="Franja Pico & Proyecto Top"
            icon={Sparkles}
            footer={
              summary.topProject ? (
                <div className="flex items-center gap-1.5 min-w-0">
                  <span
                    className="w-2.5 h-2.5 rounded-full shrink-0"
                    style={{ backgroundColor: summary.topProject.color }}
                    aria-hidden="true"
                  />
                  <div
                    className="truncate"
                    title={`${summary.topProject.name} (${formatDuration(summary.topProject.durationSec)})`}
                  >
                    {summary.topProject.name} ({formatDuration(summary.topProject.durationSec)})
                  </div>
                </div>
              ) : (
                <div>Sin proyectos registrados</div>
              )
            }
          >
            {peak ? peakBandText(peak.hour) : "Sin datos"}
          </SummaryCard>
        </div>

        <div className="grid grid-cols-1 xl:grid-cols-2 gap-4">
          <GoalCard
            title="Meta Diaria de Enfoque"
            icon={Target}
            progressLabel="Progreso de hoy:"
            workSec={figures.today.workSec}
            goalSec={figures.today.goalSec}
            pendingGradient="from-violet-500 to-cyan-400"
          />
          <GoalCard
            title="Meta Semanal de Enfoque"
            icon={Calendar}
            progressLabel="Progreso semanal:"
            workSec={figures.week.workSec}
            goalSec={figures.week.goalSec}
            pendingGradient="from-cyan-400 to-violet-500"
          />
        </div>

        <div className="grid grid-cols-1 2xl:grid-cols-3 gap-4">
          <DailyChart
            className="2xl:col-span-2"
            points={figures.daily}
            label={figures.range.label}
            colors={colors}
          />
          <ProjectDistributionChart totals={figures.distribution} />
        </div>

        <HourlyChart profile={hourly} colors={colors} />
        <FocusPanel report={figures.focus} />
      </div>
    </div>
  );
}
