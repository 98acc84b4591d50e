import type { FocusReport } from "../../model/statistics/focusAnalytics";
import { FocusBox } from "./FocusBox";
import { FocusRow } from "./FocusRow";
import { capitalized } from "./statsText";

/** The distractions by category and the hours with most of them. */
export function DistractionsBox({ report }: { report: FocusReport }) {
  if (report.distractionsByCategory.length === 0) {
    return (
      <FocusBox title="Distracciones">
        <p className="text-slate-500">Todavía no se han registrado distracciones.</p>
      </FocusBox>
    );
  }
  return (
    <FocusBox title="Distracciones">
      <p className="text-[11px] uppercase tracking-wider text-slate-500">Por categoría</p>
      {report.distractionsByCategory.slice(0, 5).map((group) => (
        <FocusRow key={group.label} label={capitalized(group.label)} value={group.count} />
      ))}
      <p className="pt-1 text-[11px] uppercase tracking-wider text-slate-500">
        Horas con más distracciones
      </p>
      {report.distractionsByHour.slice(0, 3).map((group) => (
        <FocusRow key={group.label} label={group.label} value={group.count} />
      ))}
    </FocusBox>
  );
}
