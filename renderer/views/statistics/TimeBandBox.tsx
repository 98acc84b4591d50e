import type { FocusReport, RatingGroup } from "../../model/statistics/focusAnalytics";
import { FocusBox } from "./FocusBox";
import { FocusRow } from "./FocusRow";
import { ratingText } from "./statsText";

/** "Mejor: 06–11 h (4.2/5)", the figure in bold. */
function bandLine(prefix: string, band: RatingGroup) {
  return (
    <p className="text-slate-300">
      {prefix}
      {band.label}{" "}
      <strong className="font-semibold text-white">({ratingText(band.average)}/5)</strong>
    </p>
  );
}

/** The ratings by band of six hours, with the best and the worst band. */
export function TimeBandBox({ report }: { report: FocusReport }) {
  const enough = !report.insufficientData;
  return (
    <FocusBox title="Valoración por franja">
      {enough && report.bestTimeBand && bandLine("Mejor: ", report.bestTimeBand)}
      {enough && report.worstTimeBand && bandLine("Peor: ", report.worstTimeBand)}
      {report.byTimeBand.map((group) => (
        <FocusRow
          key={group.label}
          label={group.label}
          value={enough ? `${ratingText(group.average)}/5 · ${group.count}` : "Datos insuficientes"}
        />
      ))}
    </FocusBox>
  );
}
