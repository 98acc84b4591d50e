import { heatCellStyle, legendTooltip, type HeatLevel } from "./calendarViewModel";

const levels: readonly HeatLevel[] = [0, 1, 2, 3, 4];

/** "Menos", one square per heat level, "Más". */
export function HeatLegend() {
  return (
    <div className="flex items-center gap-1.5 text-xs text-slate-400">
      <div>Menos</div>
      {levels.map((level) => (
        <span
          key={level}
          role="img"
          aria-label={legendTooltip(level)}
          title={legendTooltip(level)}
          style={heatCellStyle(level)}
          className="heatmap-cell w-3.5 h-3.5 rounded-[4px] border"
        />
      ))}
      <div>Más</div>
    </div>
  );
}
