import { Plus, X } from "lucide-react";
import type { FormEvent, RefObject } from "react";
import { NumberBox } from "../../kit/NumberBox";
import { SelectBox } from "../../kit/SelectBox";
import type { Project } from "../../model/types";
import { maxEstimate, maxTitleLength, projectChoices } from "./taskList";

export interface TaskFormFields {
  title: string;
  projectId: string;
  estimate: string;
}

export interface TaskFormProps {
  fields: TaskFormFields;
  projects: readonly Project[];
  editing: boolean;
  onChange: (fields: TaskFormFields) => void;
  onSubmit: () => void;
  onCancel: () => void;
  /** The title field, which takes the focus when a task is to be edited. */
  titleRef?: RefObject<HTMLInputElement>;
}

const fieldClass =
  "w-full bg-white/5 border border-white/10 rounded-xl px-3 py-2 text-sm text-slate-100 placeholder:text-slate-500 focus:outline-none focus:border-violet-400 invalid:border-rose-400";

/** Creates a task, or edits the one whose edit button was pressed. */
export function TaskForm({
  fields,
  projects,
  editing,
  onChange,
  onSubmit,
  onCancel,
  titleRef,
}: TaskFormProps) {
  const blank = fields.title.trim() === "";
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    // The browser refuses an invalid estimate before this runs; a submit
    // that reaches here some other way is checked the same way.
    if (!event.currentTarget.checkValidity()) {
      event.currentTarget.reportValidity();
      return;
    }
    if (!blank) onSubmit();
  };
  return (
    <form
      onSubmit={submit}
      className="glass rounded-glass p-5 grid grid-cols-1 md:grid-cols-2 xl:grid-cols-[minmax(0,2fr)_minmax(0,1fr)_minmax(0,10rem)_auto] gap-4 items-end"
    >
      <label className="flex flex-col gap-1.5 text-xs font-medium text-slate-400">
        {editing ? "Editar tarea" : "Nueva tarea"}
        <input
          ref={titleRef}
          type="text"
          aria-label={editing ? "Editar tarea" : "Nueva tarea"}
          className={fieldClass}
          value={fields.title}
          maxLength={maxTitleLength}
          placeholder="Ej. Preparar propuesta"
          onChange={(event) => onChange({ ...fields, title: event.target.value })}
        />
      </label>
      <label className="flex flex-col gap-1.5 text-xs font-medium text-slate-400">
        Proyecto (opcional)
        <SelectBox
          aria-label="Proyecto (opcional)"
          className={fieldClass}
          value={fields.projectId}
          options={projectChoices(projects, fields.projectId)}
          onChange={(event) => onChange({ ...fields, projectId: event.target.value })}
        />
      </label>
      <label className="flex flex-col gap-1.5 text-xs font-medium text-slate-400">
        Pomodoros estimados
        <NumberBox
          aria-label="Pomodoros estimados"
          className={fieldClass}
          min={1}
          max={maxEstimate}
          step={1}
          value={fields.estimate}
          placeholder="Sin estimar"
          onValueChange={(estimate) => onChange({ ...fields, estimate })}
        />
      </label>
      <div className="flex items-center gap-2">
        {editing && (
          <button
            type="button"
            title="Cancelar edición"
            aria-label="Cancelar edición"
            onClick={onCancel}
            className="p-2.5 rounded-xl text-slate-300 hover:text-white hover:bg-white/10 border border-white/10"
          >
            <X className="w-4 h-4" aria-hidden="true" />
          </button>
        )}
        <button
          type="submit"
          disabled={blank}
          className="inline-flex items-center gap-1.5 px-4 py-2.5 rounded-xl text-sm font-semibold text-white bg-gradient-to-r from-violet-500 to-cyan-500 disabled:opacity-40 disabled:cursor-not-allowed"
        >
          <Plus className="w-4 h-4" aria-hidden="true" />
          {editing ? "Guardar" : "Añadir"}
        </button>
      </div>
    </form>
  );
}
