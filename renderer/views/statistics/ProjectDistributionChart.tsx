import { memo } from "react";
import { Layers } from "lucide-react";
import { Cell, Pie, PieChart, ResponsiveContainer, Tooltip } from "recharts";
import { GlassCard } from "../../kit/GlassCard";
import { formatDuration } from "../../model/calendar/calendar";
import type { ProjectTotal } from "../../model/statistics/statistics";
import { chartMargin, tooltipBoxStyle, tooltipTextStyle } from "./chartStyle";
import { EmptyChart } from "./EmptyChart";

export interface ProjectDistributionChartProps {
  totals: ProjectTotal[];
  className?: string;
}

/** Each project's share of the period, as a ring and a legend. */
export const ProjectDistributionChart = memo(function ProjectDistributionChart({
  totals,
  className,
}: ProjectDistributionChartProps) {
  return (
    <GlassCard className={className}>
      <div className="flex items-center gap-2 mb-4">
        <Layers className="w-4 h-4 text-violet-400" aria-hidden="true" />
        <h3 className="text-base font-semibold text-white">Distribución por Proyecto</h3>
      </div>
      {totals.length > 0 ? (
        <>
          <div className="h-64 w-full" role="img" aria-label="Distribución por Proyecto">
            <ResponsiveContainer width="100%" height="100%">
              <PieChart margin={chartMargin}>
                <Pie
                  data={totals}
                  dataKey="durationSec"
                  nameKey="name"
                  cx="50%"
                  cy="50%"
                  innerRadius={55}
                  outerRadius={80}
                  paddingAngle={4}
                  label={false}
                  labelLine={false}
                  isAnimationActive={false}
                >
                  {totals.map((total, index) => (
                    <Cell
                      key={`${total.id ?? ""}-${index}`}
                      fill={total.color}
                      stroke="rgba(255, 255, 255, 0.1)"
                    />
                  ))}
                </Pie>
                <Tooltip
                  contentStyle={tooltipBoxStyle}
                  labelStyle={tooltipTextStyle}
                  itemStyle={tooltipTextStyle}
                  separator=": "
                  formatter={(value, name) => [formatDuration(Number(value)), String(name)]}
                />
              </PieChart>
            </ResponsiveContainer>
          </div>
          <ul className="mt-2 max-h-24 overflow-y-auto space-y-1.5 pr-1" aria-label="Leyenda">
            {totals.map((total, index) => (
              <li
                key={`${total.id ?? ""}-${index}`}
                className="flex items-center justify-between gap-3 text-xs"
              >
                <span className="flex items-center gap-2 min-w-0">
                  <span
                    className="w-2.5 h-2.5 rounded-full shrink-0"
                    style={{ backgroundColor: total.color }}
                    aria-hidden="true"
                  />
                  <span className="truncate text-slate-300" title={total.name}>
                    {total.name}
                  </span>
                </span>
                <span className="text-slate-400 tabular-nums">{total.percentage}%</span>
              </li>
            ))}
          </ul>
        </>
      ) : (
        <EmptyChart icon={Layers} text="Sin proyectos con actividad" />
      )}
    </GlassCard>
  );
});
