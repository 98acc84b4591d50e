import type { Project, Session } from "../../model/types";
import { nonEmptyTextField, textField } from "../../model/recordFields";
import {
  fullDateText,
  generalProjectName,
  projectOf,
  sessionCardStyle,
  sessionMinutesText,
  sessionTimeRange,
} from "./calendarViewModel";

export interface WeekSessionCardProps {
  session: Session;
  projects: ReadonlyMap<string, Project>;
  colorTheme: unknown;
  /** The column's day, which the card's own texts do not say. */
  day: Date;
  onEdit: () => void;
}

/** A session in a week column, in its project's colours; a click opens it in the form. */
export function WeekSessionCard({
  session,
  projects,
  colorTheme,
  day,
  onEdit,
}: WeekSessionCardProps) {
  const project = projectOf(session, projects);
  const note = nonEmptyTextField(session, "note");
  const projectName = textField(project, "name", generalProjectName);
  const name = [
    `${fullDateText(day)}: ${sessionTimeRange(session)}`,
    sessionMinutesText(session),
    projectName,
    ...(note === null ? [] : [note]),
  ].join(", ");
  return (
    <button
      type="button"
      aria-label={name}
      onClick={onEdit}
      style={sessionCardStyle(project, colorTheme)}
      className="w-full text-left rounded-lg px-2 py-1.5 hover:brightness-125 transition-[filter]"
    >
      {/* In a narrow column the minutes move below the times rather than cut them. */}
      <span className="flex flex-wrap items-baseline gap-x-1.5 text-[11px] tabular-nums text-slate-200">
        <span className="whitespace-nowrap">{sessionTimeRange(session)}</span>
        <span className="ml-auto whitespace-nowrap text-slate-300">
          {sessionMinutesText(session)}
        </span>
      </span>
      <span className="block truncate text-xs font-medium text-white" title={projectName}>
        {projectName}
      </span>
      {note !== null && (
        <span className="block truncate text-[11px] text-slate-400" title={note}>
          {note}
        </span>
      )}
    </button>
  );
}
