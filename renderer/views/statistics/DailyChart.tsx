import { Clock } from "lucide-react";
import { memo, useId, useMemo } from "react";
import { Bar, BarChart, Customized, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { GlassCard } from "../../kit/GlassCard";
import type { DailyPoint } from "../../model/statistics/statistics";
import { axisTick, chartMargin, gradientId, tooltipBoxStyle, tooltipTextStyle } from "./chartStyle";
import { dayLabelFontSize, dayTicks } from "./dailyTicks";
import { EmptyChart } from "./EmptyChart";
import { ChartFigures, hoursText } from "./ChartFigures";
import { dailySummary } from "./chartSummaries";
import type { ThemeColors } from "./useThemeColors";

export interface DailyChartProps {
  points: DailyPoint[];
  label: string;
  colors: ThemeColors;
  className?: string;
}

/** The vertical axis's width; the plotting area starts this far right of the left margin. */
const valueAxisWidth = 60;

/** The corners' radius at the top of a bar, in pixels. */
const barRadius = 6;

/** A bar with rounded top corners as a path, or null for a bar of no height. */
function barPath(x: unknown, y: unknown, width: unknown, height: unknown): string | null {
  if (typeof x !== "number" || typeof y !== "number") return null;
  if (typeof width !== "number" || typeof height !== "number") return null;
  if (!(width > 0 && height > 0)) return null;
  const radius = Math.min(barRadius, width / 2, height);
  const right = x + width;
  const bottom = y + height;
  return (
    `M${x},${y + radius}A${radius},${radius},0,0,1,${x + radius},${y}` +
    `L${right - radius},${y}A${radius},${radius},0,0,1,${right},${y + radius}` +
    `L${right},${bottom}L${x},${bottom}Z`
  );
}

/** A scale of one of the chart's axes, as the chart hands it to what it draws inside. */
interface AxisScale {
  (value: number): number;
  bandwidth?: () => number;
}

type AxisMap = Record<string, { scale?: AxisScale } | undefined>;

interface DayBarsProps {
  fill: string;
  /** Handed in by the chart: its data and its axes. */
  data?: readonly { hours: number }[];
  xAxisMap?: AxisMap;
  yAxisMap?: AxisMap;
}

/** The first axis of a chart's map of axes (this chart has one of each). */
function firstScale(map: AxisMap | undefined): AxisScale | undefined {
  return map ? Object.values(map)[0]?.scale : undefined;
}

/**
 * The bars, drawn on the chart's own axes. The chart's own bar keeps a
 * group, a rectangle with state and an effect and three more components per
 * bar, which on a year of 365 bars cost more than the rest of the chart
 * together; its bar is kept, hidden, for the value axis and the tooltip,
 * and this draws one path per day where it would have drawn its bars: a
 * tenth of each day's band left free on either side, the width in whole
 * pixels when wider than one.
 */
function DayBars({ fill, data, xAxisMap, yAxisMap }: DayBarsProps) {
  const dayScale = firstScale(xAxisMap);
  const hourScale = firstScale(yAxisMap);
  // The chart draws again on every move of the pointer; the bars stay as they are.
  return useMemo(() => {
    if (!data || !dayScale?.bandwidth || !hourScale) return null;
    const band = dayScale.bandwidth();
    const gap = band * 0.1;
    const exact = band - 2 * gap;
    const width = exact > 1 ? Math.floor(exact) : exact;
    const base = hourScale(0);
    return (
      <g className="recharts-bar-rectangles">
        {data.map((point, day) => {
          const top = hourScale(point.hours);
          const d = barPath(dayScale(day) + gap, top, width, base - top);
          return d === null ? null : (
            <path key={day} className="recharts-rectangle" d={d} fill={fill} />
          );
        })}
      </g>
    );
  }, [data, dayScale, hourScale, fill]);
}

interface DailyPlotProps {
  points: DailyPoint[];
  colors: ThemeColors;
  fillId: string;
  /** Given by the responsive container around the chart. */
  width?: number;
  height?: number;
}

interface TickProps {
  y?: number;
  payload?: { value?: unknown };
}

/**
 * The chart inside the card, at the size its container gives it. The days
 * are keyed by their place in the series, not by their label: a range of
 * more than a year has two days of the same label, and the axis is told
 * which days to label by key.
 */
function DailyPlot({ points, colors, fillId, width = 0, height = 0 }: DailyPlotProps) {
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
        includeHidden
      />
      <Tooltip
        includeHidden
        contentStyle={tooltipBoxStyle}
        labelStyle={tooltipTextStyle}
        itemStyle={tooltipTextStyle}
        cursor={{ fill: "rgba(255, 255, 255, 0.05)" }}
        labelFormatter={(day) => (typeof day === "number" ? (points[day]?.label ?? "") : "")}
        // The chart library's own separator is " : ", spaced on both sides.
        separator=": "
        formatter={(value) => [`${String(value)} horas`, "Productividad"]}
      />
      <Bar dataKey="hours" fill={`url(#${fillId})`} hide isAnimationActive={false} />
      <Customized component={<DayBars fill={`url(#${fillId})`} />} />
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
  const rows = useMemo(
    () => points.map((point) => [point.label, hoursText(point.hours)] as const),
    [points],
  );
  return (
    <GlassCard className={className}>
      <div className="flex items-center justify-between gap-3 mb-4">
        <h3 className="text-base font-semibold text-white">Horas Trabajadas por Día</h3>
        <div className="text-xs text-slate-400">{label}</div>
      </div>
      {hasWork ? (
        <>
          <div className="h-64 w-full" role="img" aria-label="Horas Trabajadas por Día">
            <ResponsiveContainer width="100%" height="100%">
              <DailyPlot points={points} colors={colors} fillId={fillId} />
            </ResponsiveContainer>
          </div>
          <ChartFigures
            caption="Horas trabajadas por día"
            columns={["Día", "Horas"]}
            rows={rows}
            summary={dailySummary(points)}
          />
        </>
      ) : (
        <EmptyChart icon={Clock} text="No hay horas registradas en este periodo" />
      )}
    </GlassCard>
  );
});
