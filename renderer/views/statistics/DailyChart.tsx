import { Clock } from "lucide-react";
import { useId } from "react";
import { Bar, BarChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { GlassCard } from "../../kit/GlassCard";
import type { DailyPoint } from "../../model/statistics/statistics";
import { axisTick, chartMargin, gradientId, tooltipBoxStyle, tooltipTextStyle } from "./chartStyle";
import { EmptyChart } from "./EmptyChart";
import type { ThemeColors } from "./useThemeColors";

export interface DailyChartProps {
  points: DailyPoint[];
  label: string;
  colors: ThemeColors;
  className?: string;
}

/** One bar per day of the period, in hours. */
export function DailyChart({ points, label, colors, className }: DailyChartProps) {
  const fillId = gradientId(useId(), "daily-bars");
  const hasWork = points.some((point) => point.durationSec > 0);
  return (
    <GlassCard className={className}>
      <div className="flex items-center justify-between gap-3 mb-4">
        <h3 className="text-base font-semibold text-white">Horas Trabajadas por Día</h3>
        <span className="text-xs text-slate-400">{label}</span>
      </div>
      {hasWork ? (
        <div className="h-64 w-full" role="img" aria-label="Horas Trabajadas por Día">
          <ResponsiveContainer width="100%" height="100%">
            <BarChart data={points} margin={chartMargin}>
              <defs>
                <linearGradient id={fillId} x1="0" y1="0" x2="0" y2="1">
                  <stop offset="0%" stopColor={colors.chart1} stopOpacity={0.9} />
                  <stop offset="100%" stopColor={colors.chart2} stopOpacity={0.4} />
                </linearGradient>
              </defs>
              <XAxis
                dataKey="label"
                tick={axisTick(colors.textMuted)}
                tickLine={false}
                axisLine={false}
                interval="preserveStartEnd"
                minTickGap={8}
              />
              <YAxis tick={axisTick(colors.textMuted)} tickLine={false} axisLine={false} unit="h" />
              <Tooltip
                contentStyle={tooltipBoxStyle}
                labelStyle={tooltipTextStyle}
                itemStyle={tooltipTextStyle}
                cursor={{ fill: "rgba(255, 255, 255, 0.05)" }}
                formatter={(value) => [`${String(value)} horas`, "Productividad"]}
              />
              <Bar
                dataKey="hours"
                fill={`url(#${fillId})`}
                radius={[6, 6, 0, 0]}
                isAnimationActive={false}
              />
            </BarChart>
          </ResponsiveContainer>
        </div>
      ) : (
        <EmptyChart icon={Clock} text="No hay horas registradas en este periodo" />
      )}
    </GlassCard>
  );
}
