import clsx from "clsx";
import { Archive, ArchiveRestore, Check, Pencil, Trash2 } from "lucide-react";
import { useId, type DragEvent, type KeyboardEvent } from "react";
import { IconButton } from "../../kit/IconButton";
import type { TaskProgress } from "../../model/statistics/taskEstimation";
import { textField } from "../../model/recordFields";
import type { Project, Task } from "../../model/types";
import { TaskEstimateProgress } from "./TaskEstimateProgress";
import { hasEstimate, workLine } from "./taskList";

const cardAction =
  "p-2 rounded-lg text-slate-400 hover:text-white hover:bg-white/10 transition-colors";

export interface TaskCardActions {
  onComplete: (task: Task) => void;
  onEdit: (task: Task) => void;
  onArchive: (task: Task) => void;
  onReactivate: (task: Task) => void;
  onDelete: (task: Task) => void;
  onExtend: (task: Task) => void;
}

export interface TaskCardDrag {
  /** Whether the card can be dragged, or moved by keys (only under "activas"). */
  enabled: boolean;
  /** Moves the card one place up (-1) or down (+1), as a drop on its neighbour does. */
  onMove: (task: Task, step: -1 | 1) => void;
  isDragged: boolean;
  onStart: (task: Task) => void;
  onDrop: (task: Task) => void;
  onEnd: () => void;
}

export interface TaskCardProps {
  task: Task;
  project: Project | undefined;
  progress: TaskProgress;
  actions: TaskCardActions;
  drag: TaskCardDrag;
}

const badgeClass = "px-2 py-0.5 rounded-full text-[11px] font-semibold border";

/** One task: its project, its work against the estimate, and its actions. */
export function TaskCard({ task, project, progress, actions, drag }: TaskCardProps) {
  const completed = task.status === "completada";
  const archived = task.status === "archivada";
  const reachedNotice = progress.estimateReached && !completed;
  const title = textField(task, "title");
  const moveHintId = useId();

  // The card itself takes the focus, so that it can be moved without a mouse;
  // keys pressed on its buttons are theirs.
  const onKeyDown = (event: KeyboardEvent<HTMLLIElement>) => {
    if (!drag.enabled || event.target !== event.currentTarget) return;
    if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const step = event.key === "ArrowUp" ? -1 : event.key === "ArrowDown" ? 1 : 0;
    if (step === 0) return;
    event.preventDefault();
    drag.onMove(task, step);
  };

  const dragProps = drag.enabled
    ? {
        draggable: true,
        onDragStart: (event: DragEvent) => {
          event.dataTransfer.effectAllowed = "move";
          event.dataTransfer.setData("text/plain", textField(task, "id"));
          drag.onStart(task);
        },
        onDragEnd: drag.onEnd,
      }
    : {};

  return (
    <li
      {...dragProps}
      aria-label={title}
      tabIndex={0}
      data-task-id={textField(task, "id")}
      aria-describedby={drag.enabled ? moveHintId : undefined}
      onKeyDown={onKeyDown}
      onDragOver={(event) => event.preventDefault()}
      onDrop={(event) => {
        event.preventDefault();
        drag.onDrop(task);
      }}
      className={clsx(
        "glass rounded-glass-sm p-4 transition-opacity",
        drag.enabled && "cursor-grab",
        drag.isDragged && "opacity-50",
      )}
    >
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-center gap-2">
            {project && (
              <span
                className="w-2.5 h-2.5 rounded-full shrink-0"
                style={{ backgroundColor: textField(project, "color") }}
                aria-hidden="true"
              />
            )}
            <h3 className="text-sm font-semibold text-white truncate" title={title}>
              {title}
            </h3>
            {project && <div className="text-xs text-slate-400">{textField(project, "name")}</div>}
            {progress.overEstimate && (
              <div className={clsx(badgeClass, "bg-rose-500/15 border-rose-400/40 text-rose-300")}>
                Sobre la estimación
              </div>
            )}
            {progress.estimateReached && !progress.overEstimate && !completed && (
              <div
                className={clsx(
                  badgeClass,
                  "bg-emerald-500/15 border-emerald-400/40 text-emerald-300",
                )}
              >
                Estimación alcanzada
              </div>
            )}
          </div>
          <p className="mt-1 text-xs text-slate-400">{workLine(task, progress)}</p>
        </div>
        <div className="flex items-center gap-0.5 shrink-0">
          {!completed && (
            <IconButton
              icon={Check}
              label="Marcar como completada"
              onClick={() => actions.onComplete(task)}
              className={cardAction}
            />
          )}
          <IconButton
            icon={Pencil}
            label="Editar tarea"
            onClick={() => actions.onEdit(task)}
            className={cardAction}
          />
          {archived && (
            <IconButton
              icon={ArchiveRestore}
              label="Reactivar tarea"
              onClick={() => actions.onReactivate(task)}
              className={cardAction}
            />
          )}
          {!archived && !completed && (
            <IconButton
              icon={Archive}
              label="Archivar tarea"
              onClick={() => actions.onArchive(task)}
              className={cardAction}
            />
          )}
          <IconButton
            icon={Trash2}
            label="Eliminar tarea"
            onClick={() => actions.onDelete(task)}
            className={clsx(cardAction, "hover:text-rose-300")}
          />
        </div>
      </div>
      {drag.enabled && (
        <span id={moveHintId} className="sr-only">
          Alt+Flecha arriba o Alt+Flecha abajo para moverla.
        </span>
      )}
      {hasEstimate(task) && <TaskEstimateProgress progress={progress} />}
      {reachedNotice && (
        <div
          role="note"
          className="mt-3 flex flex-wrap items-center gap-x-3 gap-y-1 rounded-xl border border-amber-400/30 bg-amber-500/10 px-3 py-2 text-xs text-amber-300"
        >
          <div>Has alcanzado la estimación. ¿Quieres cerrar la tarea o ampliar el cálculo?</div>
          <button
            type="button"
            className="underline font-semibold"
            onClick={() => actions.onComplete(task)}
          >
            Marcar completada
          </button>
          <button
            type="button"
            className="underline font-semibold"
            onClick={() => actions.onExtend(task)}
          >
            Ampliar +1
          </button>
        </div>
      )}
    </li>
  );
}
