import { Clock, Sparkles } from "lucide-react";
import { memo, useId, useMemo } from "react";
import { ChartFigures, hoursText } from "./ChartFigures";
import { hourlySummary } from "./chartSummaries";
import { Area, AreaChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { GlassCard } from "../../kit/GlassCard";
import type { HourlyProfile } from "../../model/statistics/statistics";
import { axisTick, chartMargin, gradientId, tooltipBoxStyle, tooltipTextStyle } from "./chartStyle";
import { EmptyChart } from "./EmptyChart";
import type { ThemeColors } from "./useThemeColors";

export interface HourlyChartProps {
  profile: HourlyProfile;
  colors: ThemeColors;
}

/** The work of the period's sessions over the hours of the day. */
export const HourlyChart = memo(function HourlyChart({ profile, colors }: HourlyChartProps) {
  const fillId = gradientId(useId(), "hour-area");
  const peak = profile.peakHour && profile.peakHour.durationSec > 0 ? profile.peakHour : null;
  const rows = useMemo(
    () => profile.data.map((bucket) => [bucket.hourLabel, hoursText(bucket.hours)] as const),
    [profile.data],
  );
  return (
    <GlassCard>
      <div className="flex flex-wrap items-start justify-between gap-3 mb-4">
        <div>
          <h3 className="text-base font-semibold text-white">
            Curva de Productividad por Franja Horaria
          </h3>
          <p className="text-xs text-slate-400 mt-1">
            Identifica a qué horas del día consigues mayor nivel de enfoque y rendimiento.
          </p>
        </div>
        {peak && (
          <span className="inline-flex items-center gap-1.5 px-3 py-1 rounded-full text-xs bg-violet-500/15 border border-violet-400/30 text-violet-300">
            <Sparkles className="w-3.5 h-3.5" aria-hidden="true" />
            Tu mejor momento: <strong className="font-semibold">{peak.hourLabel}</strong>
          </span>
        )}
      </div>
      {peak ? (
        <>
          <div
            className="h-56 w-full"
            role="img"
            aria-label="Curva de Productividad por Franja Horaria"
          >
            <ResponsiveContainer width="100%" height="100%">
              <AreaChart data={profile.data} margin={chartMargin}>
                <defs>
                  <linearGradient id={fillId} x1="0" y1="0" x2="0" y2="1">
                    <stop offset="5%" stopColor={colors.chart2} stopOpacity={0.6} />
                    <stop offset="95%" stopColor={colors.chart2} stopOpacity={0} />
                  </linearGradient>
                </defs>
                <XAxis
                  dataKey="hourLabel"
                  tick={axisTick(colors.textMuted)}
                  tickLine={false}
                  axisLine={false}
                  interval={2}
                />
                <YAxis
                  tick={axisTick(colors.textMuted)}
                  tickLine={false}
                  axisLine={false}
                  unit="h"
                />
                <Tooltip
                  contentStyle={tooltipBoxStyle}
                  labelStyle={tooltipTextStyle}
                  itemStyle={tooltipTextStyle}
                  separator=": "
                  formatter={(value) => [`${String(value)} horas acumuladas`, "Tiempo"]}
                />
                <Area
                  type="monotone"
                  dataKey="hours"
                  stroke={colors.chart2}
                  strokeWidth={2}
                  fill={`url(#${fillId})`}
                  isAnimationActive={false}
                />
              </AreaChart>
            </ResponsiveContainer>
          </div>
          <ChartFigures
            caption="Horas acumuladas por franja horaria"
            columns={["Hora", "Horas"]}
            rows={rows}
            summary={hourlySummary(peak)}
          />
        </>
      ) : (
        <EmptyChart icon={Clock} text="No hay sesiones para calcular la curva horaria" />
      )}
    </GlassCard>
  );
});
