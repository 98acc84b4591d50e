import { CircleAlert, Pen, Star, Trash } from "lucide-react";
import { nonEmptyTextField, textField } from "../../model/recordFields";
import { IconButton } from "../../kit/IconButton";
import { formatDuration } from "../../model/calendar/calendar";
import { unknownProjectColor, type DaySessionEntry } from "../../model/calendar/calendarDayDetail";
import type { Project, Task } from "../../model/types";
import { generalProjectName, projectOf, sessionTimeRange } from "./calendarViewModel";
import { distractionSummary, focusText, taskTitleOf, warningsText } from "./dayDetailText";

export interface DaySessionRowProps {
  entry: DaySessionEntry;
  projects: ReadonlyMap<string, Project>;
  tasks: readonly Task[];
  onEdit: () => void;
  /** Asks to delete the session, named as its row is (the question says which). */
  onDelete: (rowName: string) => void;
}

/** One session as the day detail lists it. */
export function DaySessionRow({ entry, projects, tasks, onEdit, onDelete }: DaySessionRowProps) {
  const { session } = entry;
  const project = projectOf(session, projects);
  const taskTitle = taskTitleOf(session, tasks);
  const focus = focusText(session);
  const distractions = distractionSummary(session);
  const warnings = warningsText(session);
  const note = nonEmptyTextField(session, "note");

  const projectName = textField(project, "name", generalProjectName);
  const timeRange = sessionTimeRange(session);
  const rowName = `${projectName}${taskTitle !== undefined ? ` · ${taskTitle}` : ""}, ${timeRange}`;
  return (
    // The row takes the focus when a deletion hands it on (not by Tab):
    // named by what sets it apart, its project, task and time.
    <li
      tabIndex={-1}
      aria-label={rowName}
      className="flex items-start gap-3 rounded-xl bg-white/5 border border-white/10 px-3 py-2.5 focus-visible:outline focus-visible:outline-2 focus-visible:outline-violet-400"
    >
      <div className="flex-1 min-w-0 space-y-1">
        <div className="flex items-center flex-wrap gap-x-2 gap-y-1 text-sm">
          <span
            aria-hidden="true"
            className="w-2.5 h-2.5 rounded-full shrink-0"
            style={{ background: textField(project, "color", unknownProjectColor) }}
          />
          <div className="font-medium text-white">{projectName}</div>
          {taskTitle !== undefined && <div className="text-slate-300">· {taskTitle}</div>}
          <div className="text-[11px] font-mono tabular-nums px-1.5 py-0.5 rounded-md bg-white/10 text-slate-300">
            {timeRange}
          </div>
          {entry.isSplit && (
            <div className="text-[11px] px-1.5 py-0.5 rounded-md bg-amber-400/15 border border-amber-400/30 text-amber-300">
              Cruza medianoche
            </div>
          )}
        </div>
        {note !== null && <p className="text-xs italic text-slate-300 break-words">"{note}"</p>}
        {focus !== null && (
          <p className="flex items-center gap-1 text-xs text-amber-300">
            <Star aria-hidden="true" className="w-3.5 h-3.5 shrink-0" />
            <span className="break-words">{focus}</span>
          </p>
        )}
        {distractions !== null && (
          <p className="flex items-center gap-1 text-xs text-rose-300" title={distractions.tooltip}>
            <CircleAlert aria-hidden="true" className="w-3.5 h-3.5 shrink-0" />
            <span>{distractions.text}</span>
          </p>
        )}
        {warnings !== null && <p className="text-xs text-slate-400">{warnings}</p>}
      </div>
      <div className="flex items-center gap-1 shrink-0">
        <div className="text-sm font-mono tabular-nums text-slate-200 mr-1">
          {formatDuration(entry.dayDurationSec)}
        </div>
        <IconButton
          icon={Pen}
          title="Editar sesión"
          // Every row has the same two buttons: the name says whose they are.
          label={`Editar sesión ${rowName}`}
          onClick={onEdit}
          className="p-1.5 rounded-lg text-slate-400 hover:text-white hover:bg-white/5"
        />
        <IconButton
          icon={Trash}
          title="Eliminar sesión"
          label={`Eliminar sesión ${rowName}`}
          onClick={() => onDelete(rowName)}
          className="p-1.5 rounded-lg text-slate-400 hover:text-rose-300 hover:bg-rose-500/10"
        />
      </div>
    </li>
  );
}
