import clsx from "clsx";
import type { CycleRow } from "./timerFace";

/** "Ciclo n de m" and one dot per cycle, lit up to the current one. */
export function CycleIndicator({ row, color }: { row: CycleRow; color: string }) {
  return (
    <div className="flex items-center gap-3 text-sm text-slate-300">
      <div>{row.text}</div>
      <span aria-hidden="true" className="flex items-center gap-1.5">
        {row.dots.map((lit, index) => (
          <span
            key={index}
            data-lit={lit}
            className={clsx("w-2 h-2 rounded-full", !lit && "bg-slate-400/30")}
            style={lit ? { background: color } : undefined}
          />
        ))}
      </span>
    </div>
  );
}
