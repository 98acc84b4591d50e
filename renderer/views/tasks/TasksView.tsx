// The tasks tab: plan tasks, estimate them in pomodoros, compare the
// recorded work with the estimate, order the active ones by dragging, and
// complete, archive, reactivate or delete them. Every change goes through
// the data store, which saves the document at once.
import clsx from "clsx";
import { ListTodo } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { announceSaved } from "../../state/saveOutcome";
import { announce } from "../../state/announcer";
import { confirmDialog } from "../../kit/nativeDialogs";
import { useTimerStore } from "../../state/useTimerStore";
import { useDataStore } from "../../state/dataStore";
import {
  estimationAccuracyOf,
  progressFromTotals,
  taskSessionTotalsOf,
} from "../../model/statistics/taskEstimation";
import { projectsById as projectsByIdOf } from "../../model/calendar/calendarDayDetail";
import { findRecord, recordKey, textField } from "../../model/recordFields";
import type { Task } from "../../model/types";
import { EstimationSummaryCards } from "./EstimationSummaryCards";
import { TaskCard, type TaskCardActions } from "./TaskCard";
import { TaskForm, type TaskFormFields } from "./TaskForm";
import {
  deleteQuestion,
  displayOrder,
  emptyListText,
  estimateFromField,
  extendedEstimate,
  hasEstimate,
  movedText,
  neighbourId,
  orderAfterDrop,
  orderAfterMove,
  passesFilter,
  taskFilters,
  titleCase,
  type TaskFilter,
} from "./taskList";

const emptyForm: TaskFormFields = { title: "", projectId: "", estimate: "" };

/** The focus target that stands for the form's title field rather than a card. */
const formFocus = "\u0000form";

// A failed save is reported by the store in its error; the change stays on screen.
const ignore = () => undefined;

export function TasksView() {
  const tasks = useDataStore((state) => state.tasks);
  const sessions = useDataStore((state) => state.sessions);
  const projects = useDataStore((state) => state.projects);
  const addTask = useDataStore((state) => state.addTask);
  const updateTask = useDataStore((state) => state.updateTask);
  const reorderTasks = useDataStore((state) => state.reorderTasks);
  const deleteTask = useDataStore((state) => state.deleteTask);

  const [filter, setFilter] = useState<TaskFilter>("activas");
  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<TaskFormFields>(emptyForm);
  const [draggedId, setDraggedId] = useState<string | null>(null);
  // The card (or form field) that takes the focus once the list has been drawn again.
  const [focusedTaskId, setFocusedTaskId] = useState<string | null>(null);
  const titleRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (focusedTaskId === null) return;
    setFocusedTaskId(null);
    const target =
      focusedTaskId === formFocus
        ? titleRef.current
        : document.querySelector<HTMLElement>(`[data-task-id="${CSS.escape(focusedTaskId)}"]`);
    target?.focus();
  }, [focusedTaskId, tasks]);

  const ordered = useMemo(() => displayOrder(tasks), [tasks]);
  const shown = useMemo(
    () => ordered.filter((task) => passesFilter(task, filter)),
    [ordered, filter],
  );
  // The totals kept with the list serve every card's progress and the summary.
  const totals = useMemo(() => taskSessionTotalsOf(sessions), [sessions]);
  const summary = useMemo(() => estimationAccuracyOf(tasks, totals), [tasks, totals]);
  const projectsById = useMemo(() => projectsByIdOf(projects), [projects]);

  const endEditing = () => {
    setEditingId(null);
    setForm(emptyForm);
  };

  const submit = () => {
    const title = form.title.trim();
    if (title === "") return;
    const fields = {
      title,
      projectId: form.projectId === "" ? undefined : form.projectId,
      estimatedPomodoros: estimateFromField(form.estimate),
    };
    if (editingId === null) {
      void announceSaved(
        () => addTask({ ...fields, status: "pendiente" }),
        `Tarea añadida: ${title}.`,
      );
    } else if (findRecord(tasks, editingId)) {
      void announceSaved(() => updateTask(editingId, fields), `Tarea actualizada: ${title}.`);
      // Back to the card that was edited, which the form stood in for.
      setFocusedTaskId(editingId);
    }
    endEditing();
  };

  const cancelEditing = () => {
    if (editingId !== null) setFocusedTaskId(editingId);
    endEditing();
  };

  /**
   * Changes a task and tells it; a card that leaves the list under the filter
   * hands the focus to its neighbour, or to the form when it was the last.
   */
  const change = (task: Task, changes: Partial<Task>, told: string) => {
    const staysShown = passesFilter({ ...task, ...changes }, filter);
    if (!staysShown) setFocusedTaskId(neighbourId(shown, task.id) ?? formFocus);
    void announceSaved(() => updateTask(task.id, changes), `${told}: ${textField(task, "title")}.`);
  };

  const actions: TaskCardActions = {
    onComplete: (task) => {
      change(
        task,
        { status: "completada", completedAt: new Date().toISOString() },
        "Tarea completada",
      );
    },
    onArchive: (task) => {
      change(task, { status: "archivada", completedAt: null }, "Tarea archivada");
    },
    onReactivate: (task) => {
      change(task, { status: "pendiente", completedAt: null }, "Tarea reactivada");
    },
    onExtend: (task) => {
      if (!hasEstimate(task)) return;
      updateTask(task.id, { estimatedPomodoros: extendedEstimate(task.estimatedPomodoros) }).catch(
        ignore,
      );
    },
    onEdit: (task) => {
      setEditingId(task.id);
      setForm({
        title: textField(task, "title"),
        projectId: textField(task, "projectId"),
        estimate: hasEstimate(task) ? String(task.estimatedPomodoros) : "",
      });
      // The form is at the top of the page, out of view from a long list.
      setFocusedTaskId(formFocus);
      // Its field is named "Editar tarea" now, a change the bus does not carry.
      announce(`Editando tarea: ${textField(task, "title")}.`);
    },
    onDelete: (task) => {
      void (async () => {
        const title = textField(task, "title");
        if (!(await confirmDialog(deleteQuestion(title)))) return;
        const timer = useTimerStore.getState();
        if (timer.selectedTaskId === task.id) timer.setTask("");
        setFocusedTaskId(neighbourId(shown, task.id) ?? formFocus);
        await announceSaved(() => deleteTask(task.id), `Tarea eliminada: ${title}.`);
      })().catch(ignore);
    },
  };

  const move = (task: Task, step: -1 | 1) => {
    if (filter !== "activas") return;
    const ids = orderAfterMove(ordered, shown, task.id, step);
    if (!ids) return;
    const position = ids.indexOf(task.id) + 1;
    setFocusedTaskId(task.id);
    void announceSaved(
      () => reorderTasks(ids),
      movedText(textField(task, "title"), position, shown.length),
    );
  };

  const drop = (target: Task) => {
    if (filter !== "activas" || draggedId === null) return;
    const ids = orderAfterDrop(ordered, shown, draggedId, target.id);
    if (ids) reorderTasks(ids).catch(ignore);
  };

  return (
    <div className="h-full overflow-y-auto">
      <div className="p-6 lg:p-8 max-w-5xl mx-auto space-y-6">
        <header className="flex flex-wrap items-start justify-between gap-4">
          <div>
            <div className="flex items-center gap-2">
              <ListTodo className="w-6 h-6 text-violet-400" aria-hidden="true" />
              <h1 className="text-2xl font-bold text-white">Tareas</h1>
            </div>
            <p className="text-sm text-slate-400 mt-1">
              Organiza el trabajo y compara tus pomodoros con la estimación.
            </p>
          </div>
          <div
            className="flex gap-1.5 glass-subtle rounded-2xl p-1.5"
            role="group"
            aria-label="Filtro"
          >
            {taskFilters.map((choice) => (
              <button
                key={choice}
                type="button"
                aria-pressed={choice === filter}
                onClick={() => setFilter(choice)}
                className={clsx(
                  "px-3.5 py-1.5 rounded-xl text-sm font-medium transition-colors duration-200",
                  choice === filter
                    ? "bg-[var(--accent-primary)] text-white shadow-lg"
                    : "text-slate-300 hover:text-white hover:bg-white/10",
                )}
              >
                {titleCase(choice)}
              </button>
            ))}
          </div>
        </header>

        <TaskForm
          fields={form}
          projects={projects}
          editing={editingId !== null}
          onChange={setForm}
          onSubmit={submit}
          onCancel={cancelEditing}
          titleRef={titleRef}
        />

        <EstimationSummaryCards summary={summary} />

        {shown.length === 0 ? (
          <p className="text-sm text-slate-400 text-center py-10">{emptyListText(filter)}</p>
        ) : (
          <ul className="space-y-3" aria-label="Tareas">
            {shown.map((task, index) => (
              <TaskCard
                key={recordKey(task, index)}
                task={task}
                project={
                  typeof task.projectId === "string" ? projectsById.get(task.projectId) : undefined
                }
                progress={progressFromTotals(task, totals.get(textField(task, "id")))}
                actions={actions}
                drag={{
                  enabled: filter === "activas",
                  isDragged: draggedId === task.id,
                  onStart: (dragged) => setDraggedId(dragged.id),
                  onDrop: drop,
                  onMove: move,
                  onEnd: () => setDraggedId(null),
                }}
              />
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
