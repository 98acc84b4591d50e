import type { FocusReport } from "../../model/statistics/focusAnalytics";
import { FocusBox } from "./FocusBox";
import { FocusRow } from "./FocusRow";
import { ratingText } from "./statsText";

/** The mean rating of sessions with 0, 1 and 2 or more distractions. */
export function DistractionRatingBox({ report }: { report: FocusReport }) {
  const enough = !report.insufficientData;
  const groups = report.ratingByDistractionCount;
  return (
    <FocusBox title="Valoración según distracciones">
      {groups.map((group) => (
        <FocusRow
          key={group.label}
          label={`${group.label} · ${group.count} sesiones`}
          value={enough ? `${ratingText(group.average)}/5` : "Datos insuficientes"}
        />
      ))}
      {enough && groups.length > 1 && (
        <p className="text-slate-500 italic">La relación es descriptiva y no implica causalidad.</p>
      )}
    </FocusBox>
  );
}
