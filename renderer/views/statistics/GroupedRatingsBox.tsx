import type { FocusReport, RatingGroup } from "../../model/statistics/focusAnalytics";
import { FocusBox } from "./FocusBox";
import { FocusRow } from "./FocusRow";
import { ratingText } from "./statsText";

const shownGroups = 4;

/** The mean rating by project, by task and by weekday. */
export function GroupedRatingsBox({ report }: { report: FocusReport }) {
  const lists: [string, RatingGroup[]][] = [
    ["Proyecto", report.byProject],
    ["Tarea", report.byTask],
    ["Día", report.byWeekday],
  ];
  const enough = !report.insufficientData;
  return (
    <FocusBox title="Por proyecto, tarea y día">
      {lists.map(([heading, groups]) => (
        <div key={heading} className="space-y-1">
          <p className="text-[11px] uppercase tracking-wider text-slate-500">{heading}</p>
          {groups.slice(0, shownGroups).map((group) => (
            <FocusRow
              key={group.label}
              label={group.label}
              value={enough ? `${ratingText(group.average)}/5` : "Insuficiente"}
            />
          ))}
        </div>
      ))}
      {lists.every(([, groups]) => groups.length === 0) && (
        <p className="text-slate-500">Aún no hay valoraciones.</p>
      )}
    </FocusBox>
  );
}
