import { Clock } from "lucide-react";
import { memo, useId, useMemo } from "react";
import { Bar, BarChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { GlassCard } from "../../kit/GlassCard";
import type { DailyPoint } from "../../model/statistics/statistics";
import { axisTick, chartMargin, gradientId, tooltipBoxStyle, tooltipTextStyle } from "./chartStyle";
import { dayLabelFontSize, dayTicks } from "./dailyTicks";
import { EmptyChart } from "./EmptyChart";
import type { ThemeColors } from "./useThemeColors";

export interface DailyChartProps {
  points: DailyPoint[];
  label: string;
  colors: ThemeColors;
  className?: string;
}

/** The vertical axis's width; the plotting area starts this far right of the left margin. */
const valueAxisWidth = 60;

interface DailyBarsProps {
  points: DailyPoint[];
  colors: ThemeColors;
  fillId: string;
  /** Given by the responsive container around the chart. */
  width?: number;
  height?: number;
}

interface BarShapeProps {
  x?: unknown;
  y?: unknown;
  width?: unknown;
  height?: unknown;
  fill?: string;
}

/** The corners' radius at the top of a bar, in pixels. */
const barRadius = 6;

/**
 * A bar with rounded top corners, as a single path: the chart library's own
 * rectangle keeps state and an effect per bar, which on a year of 365 bars
 * cost more than the rest of the chart.
 */
function barShape({ x, y, width, height, fill }: BarShapeProps) {
  if (typeof x !== "number" || typeof y !== "number") return <g />;
  if (typeof width !== "number" || typeof height !== "number") return <g />;
  if (!(width > 0 && height > 0)) return <g />;
  const radius = Math.min(barRadius, width / 2, height);
  const right = x + width;
  const bottom = y + height;
  const d =
    `M${x},${y + radius}A${radius},${radius},0,0,1,${x + radius},${y}` +
    `L${right - radius},${y}A${radius},${radius},0,0,1,${right},${y + radius}` +
    `L${right},${bottom}L${x},${bottom}Z`;
  return <path className="recharts-rectangle" d={d} fill={fill} />;
}

interface TickProps {
  y?: number;
  payload?: { value?: unknown };
}

/**
 * The bars themselves. The days are keyed by their place in the series, not
 * by their label: a range of more than a year has two days of the same
 * label, and the axis is told which days to label by key.
 */
function DailyBars({ points, colors, fillId, width = 0, height = 0 }: DailyBarsProps) {
  const plotLeft = chartMargin.left + valueAxisWidth;
  const plotWidth = Math.max(0, width - plotLeft - chartMargin.right);
  const data = useMemo(() => points.map((point, day) => ({ ...point, day })), [points]);
  const ticks = useMemo(
    () =>
      dayTicks(
        points.map((point) => point.label),
        plotWidth,
      ),
    [points, plotWidth],
  );
  const tickIndices = useMemo(() => ticks.map((tick) => tick.index), [ticks]);
  const renderTick = useMemo(() => {
    const places = new Map(ticks.map((tick) => [tick.index, plotLeft + tick.x]));
    return ({ y, payload }: TickProps) => {
      const day = typeof payload?.value === "number" ? payload.value : -1;
      const x = places.get(day);
      if (x === undefined || points[day] === undefined) return <g />;
      return (
        <text
          x={x}
          y={y}
          fill={colors.textMuted}
          fontSize={dayLabelFontSize}
          textAnchor="middle"
          className="recharts-text recharts-cartesian-axis-tick-value"
        >
          <tspan x={x} dy="0.71em">
            {points[day].label}
          </tspan>
        </text>
      );
    };
  }, [ticks, plotLeft, points, colors.textMuted]);

  return (
    <BarChart width={width} height={height} data={data} margin={chartMargin}>
      <defs>
        <linearGradient id={fillId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor={colors.chart1} stopOpacity={0.9} />
          <stop offset="100%" stopColor={colors.chart2} stopOpacity={0.4} />
        </linearGradient>
      </defs>
      <XAxis
        dataKey="day"
        ticks={tickIndices}
        interval={0}
        tick={renderTick}
        tickLine={false}
        axisLine={false}
      />
      <YAxis
        width={valueAxisWidth}
        tick={axisTick(colors.textMuted)}
        tickLine={false}
        axisLine={false}
        unit="h"
      />
      <Tooltip
        contentStyle={tooltipBoxStyle}
        labelStyle={tooltipTextStyle}
        itemStyle={tooltipTextStyle}
        cursor={{ fill: "rgba(255, 255, 255, 0.05)" }}
        labelFormatter={(day) => (typeof day === "number" ? (points[day]?.label ?? "") : "")}
        formatter={(value) => [`${String(value)} horas`, "Productividad"]}
      />
      <Bar dataKey="hours" fill={`url(#${fillId})`} shape={barShape} isAnimationActive={false} />
    </BarChart>
  );
}

/** One bar per day of the period, in hours. */
export const DailyChart = memo(function DailyChart({
  points,
  label,
  colors,
  className,
}: DailyChartProps) {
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
            <DailyBars points={points} colors={colors} fillId={fillId} />
          </ResponsiveContainer>
        </div>
      ) : (
        <EmptyChart icon={Clock} text="No hay horas registradas en este periodo" />
      )}
    </GlassCard>
  );
});
