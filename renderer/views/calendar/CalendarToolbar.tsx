import { ChevronLeft, ChevronRight, Columns2, Funnel, Grid3x3, Plus } from "lucide-react";
import { ModeButton } from "./ModeButton";
import { textField } from "../../model/recordFields";
import type { Project } from "../../model/types";
import type { CalendarMode } from "./calendarViewModel";
import { IconButton } from "../../kit/IconButton";
import { SelectBox } from "../../kit/SelectBox";

export const allProjects = "all";

export interface CalendarToolbarProps {
  title: string;
  mode: CalendarMode;
  projectFilter: string;
  /** The projects the filter offers: those not archived, in the store's order. */
  filterProjects: readonly Project[];
  onPrevious: () => void;
  onToday: () => void;
  onNext: () => void;
  onFilterChange: (projectId: string) => void;
  onModeChange: (mode: CalendarMode) => void;
  onAddSession: () => void;
}

const iconButton =
  "glass-btn p-2 rounded-xl text-slate-200 hover:text-white flex items-center justify-center";

/** The calendar's title and navigation on the left; filter, mode and "Añadir sesión" on the right. */
export function CalendarToolbar(props: CalendarToolbarProps) {
  const { title, mode, projectFilter, filterProjects } = props;
  return (
    <div className="calendar-toolbar flex justify-between">
      <div className="flex items-center gap-3 min-w-0 flex-wrap">
        <h1 className="text-2xl font-bold text-white tracking-tight min-w-[12rem]">{title}</h1>
        <div className="flex items-center gap-1.5">
          <IconButton
            icon={ChevronLeft}
            label="Anterior (Flecha izquierda)"
            onClick={props.onPrevious}
            className={iconButton}
          />
          <button
            type="button"
            onClick={props.onToday}
            className="glass-btn px-3 py-1.5 rounded-xl text-sm font-medium text-slate-200"
          >
            Hoy
          </button>
          <IconButton
            icon={ChevronRight}
            label="Siguiente (Flecha derecha)"
            onClick={props.onNext}
            className={iconButton}
          />
        </div>
      </div>

      <div className="calendar-toolbar-actions flex items-center min-[900px]:ml-auto">
        <label className="flex items-center gap-2 glass-subtle rounded-xl pl-3 pr-1 py-1 text-slate-400 min-w-0">
          <Funnel aria-hidden="true" className="w-4 h-4 shrink-0" />
          <span className="sr-only">Filtrar por proyecto</span>
          <SelectBox
            aria-label="Filtrar por proyecto"
            value={projectFilter}
            onChange={(event) => props.onFilterChange(event.target.value)}
            boxClassName="max-w-[13rem]"
            className="bg-white/5 border border-white/10 rounded-lg py-1 pl-2 text-sm text-slate-200 focus:outline-none"
          >
            <option value={allProjects}>Todos los proyectos</option>
            {filterProjects.map((project) => (
              <option key={project.id} value={project.id}>
                {textField(project, "name")}
              </option>
            ))}
          </SelectBox>
        </label>
        <div className="flex items-center gap-1 glass-subtle rounded-xl p-1">
          <ModeButton
            active={mode === "month"}
            onClick={() => props.onModeChange("month")}
            icon={Grid3x3}
            label="Mes (Heatmap)"
          />
          <ModeButton
            active={mode === "week"}
            onClick={() => props.onModeChange("week")}
            icon={Columns2}
            label="Semana"
          />
        </div>
        <button
          type="button"
          onClick={props.onAddSession}
          className="flex items-center gap-1.5 px-3.5 py-2 rounded-xl text-sm font-semibold bg-violet-600 hover:bg-violet-500 text-white shadow-lg shadow-violet-600/20"
        >
          <Plus aria-hidden="true" className="w-4 h-4" />
          Añadir sesión
        </button>
      </div>
    </div>
  );
}
