import clsx from "clsx";
import { Calendar, Trash, X } from "lucide-react";
import { useId, useMemo, useRef, useState, type FormEvent } from "react";
import { IconButton } from "../../kit/IconButton";
import { confirmDialog } from "../../kit/nativeDialogs";
import { announce } from "../../state/announcer";
import { announceSaved } from "../../state/saveOutcome";
import { overlapsExistingSession, toDateKey } from "../../model/calendar/calendar";
import { useDataStore } from "../../state/dataStore";
import type { NewSession, Session } from "../../model/types";
import { CountInput } from "./CountInput";
import { FormNotice } from "./FormNotice";
import { ModalFrame } from "../../kit/ModalFrame";
import { fieldClass, InputField, NumberField, SelectField, SessionField } from "./SessionField";
import { DateField } from "../../kit/DateField";
import { SelectBox } from "../../kit/SelectBox";
import { TimeField } from "../../kit/TimeField";
import {
  categoryOptions,
  checkSessionForm,
  deleteQuestion,
  fieldLimits,
  focusNoteMaxLength,
  loadSession,
  newSessionValues,
  overlapText,
  projectOfTask,
  projectOptions,
  quickDurations,
  ratingOptions,
  restoringChanges,
  sessionChanges,
  taskOptions,
  typeOptions,
  type LoadedSession,
  type SessionFormValues,
} from "./sessionFormModel";

export interface SessionFormProps {
  isOpen: boolean;
  onClose: () => void;
  /** The day proposed for a new session; today when absent. */
  initialDate?: Date;
  /** The session to edit, or null for a new one. */
  editingSession: Session | null;
}

/** The modal that records a session by hand or edits a recorded one. */
export function SessionForm(props: SessionFormProps) {
  if (!props.isOpen) return null;
  // Mounted afresh on every opening, so nothing typed before survives a close.
  return <SessionFormPanel {...props} />;
}

function SessionFormPanel({ onClose, initialDate, editingSession }: SessionFormProps) {
  const projects = useDataStore((state) => state.projects);
  const tasks = useDataStore((state) => state.tasks);
  const sessions = useDataStore((state) => state.sessions);
  const addSession = useDataStore((state) => state.addSession);
  const updateSession = useDataStore((state) => state.updateSession);
  const deleteSession = useDataStore((state) => state.deleteSession);

  const ids = useId();
  const fieldId = (name: string) => `${ids}-${name}`;

  const [loaded] = useState<LoadedSession | null>(() =>
    editingSession ? loadSession(editingSession) : null,
  );
  const [values, setValues] = useState<SessionFormValues>(
    () => loaded?.values ?? newSessionValues(projects, initialDate, new Date()),
  );
  const [error, setError] = useState<string | null>(null);
  const [overlap, setOverlap] = useState(false);
  const [saving, setSaving] = useState(false);
  // A new session whose save failed is already in the page's list: a second
  // attempt saves that record again instead of adding a copy.
  const addedId = useRef<string | null>(null);
  // The fields of saves that failed. Such a change stays in the page's
  // lists, from where the next successful save would write it; a form
  // closed without a successful save has saved nothing, so closing removes
  // the new session or gives the edited one its loaded fields again.
  const failedChanges = useRef<Partial<Session> | null>(null);

  const limits = useMemo(() => fieldLimits(loaded?.values), [loaded]);
  const today = toDateKey(new Date());
  const ownId = editingSession?.id ?? addedId.current;

  const projectChoices = useMemo(
    () => projectOptions(projects, values.projectId),
    [projects, values.projectId],
  );
  const taskChoices = useMemo(() => taskOptions(tasks, values.taskId), [tasks, values.taskId]);

  const set = (changes: Partial<SessionFormValues>) => setValues((old) => ({ ...old, ...changes }));

  /** A change that moves the session in time re-checks it; only the overlap warning follows. */
  const setAndRecheck = (changes: Partial<SessionFormValues>) => {
    const next = { ...values, ...changes };
    setValues(next);
    setError(null);
    const result = checkSessionForm(next, new Date(), loaded);
    if (result.ok) setOverlap(overlapsExistingSession(sessions, result.start, result.end, ownId));
  };

  const close = async () => {
    const failed = failedChanges.current;
    failedChanges.current = null;
    if (failed) {
      const undo = editingSession
        ? updateSession(editingSession.id, restoringChanges(editingSession, failed))
        : addedId.current !== null
          ? deleteSession(addedId.current)
          : null;
      await undo?.catch(() => undefined);
    }
    onClose();
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const form = event.currentTarget;
    if (!form.checkValidity()) {
      form.reportValidity();
      return;
    }
    if (saving) return;
    const result = checkSessionForm(values, new Date(), loaded);
    if (!result.ok) {
      setError(result.error);
      return;
    }
    setError(null);
    setOverlap(overlapsExistingSession(sessions, result.start, result.end, ownId));
    const changes = sessionChanges(values, result, loaded?.values ?? null);
    setSaving(true);
    try {
      const id = editingSession?.id ?? addedId.current;
      if (id !== null) {
        await updateSession(id, changes);
      } else {
        const stored = await addSession(changes as NewSession);
        if (stored) addedId.current = stored.id;
      }
    } catch (failure) {
      failedChanges.current = { ...failedChanges.current, ...changes };
      setError(failure instanceof Error ? failure.message : String(failure));
      setSaving(false);
      return;
    }
    const storeError = useDataStore.getState().error;
    if (storeError !== null) {
      failedChanges.current = { ...failedChanges.current, ...changes };
      setError(storeError);
      setSaving(false);
      return;
    }
    failedChanges.current = null;
    announce(editingSession ? "Sesión actualizada." : "Sesión añadida.");
    onClose();
  };

  const remove = async () => {
    if (!editingSession) return;
    if (!(await confirmDialog(deleteQuestion))) return;
    await announceSaved(() => deleteSession(editingSession.id), "Sesión eliminada.");
    onClose();
  };

  const minutes = Number(values.durationText);

  return (
    <ModalFrame
      labelledBy={fieldId("title")}
      onEscape={() => void close()}
      scroll="content"
      className="max-w-[32rem] max-h-[92vh]"
    >
      <header className="flex items-center gap-3 mb-3 shrink-0">
        <div className="p-2 rounded-xl bg-violet-500/15 text-violet-300">
          <Calendar aria-hidden="true" className="w-5 h-5" />
        </div>
        <h2 id={fieldId("title")} className="flex-1 text-lg font-semibold text-white">
          {editingSession ? "Editar Sesión" : "Añadir Sesión Manual"}
        </h2>
        <IconButton
          icon={X}
          label="Cerrar"
          onClick={() => void close()}
          className="p-1.5 rounded-lg text-slate-400 hover:text-white hover:bg-white/5"
          iconClassName="w-5 h-5"
        />
      </header>

      <form
        onSubmit={(event) => void submit(event)}
        className="flex-1 min-h-0 flex flex-col"
        aria-labelledby={fieldId("title")}
      >
        <div className="flex-1 min-h-0 overflow-y-auto pr-1 space-y-2.5">
          {error !== null && <FormNotice tone="error">{error}</FormNotice>}
          {overlap && <FormNotice tone="warning">{overlapText}</FormNotice>}

          <SelectField
            id={fieldId("project")}
            label="Proyecto:"
            value={values.projectId}
            onChange={(event) => setAndRecheck({ projectId: event.target.value })}
            options={projectChoices}
          />

          <SelectField
            id={fieldId("task")}
            label="Tarea:"
            value={values.taskId}
            onChange={(event) => {
              const taskId = event.target.value;
              const projectId = projectOfTask(tasks, taskId);
              set(projectId === null ? { taskId } : { taskId, projectId });
            }}
            options={taskChoices}
          />

          <div className="grid grid-cols-2 gap-3">
            <SessionField id={fieldId("date")} label="Fecha:">
              <DateField
                id={fieldId("date")}
                max={today}
                value={values.dateKey}
                onChange={(dateKey) => setAndRecheck({ dateKey })}
                className={fieldClass}
              />
            </SessionField>
            <SessionField id={fieldId("time")} label="Hora de inicio:">
              <TimeField
                id={fieldId("time")}
                value={values.startTime}
                onChange={(startTime) => setAndRecheck({ startTime })}
                className={fieldClass}
              />
            </SessionField>
          </div>

          <div className="grid grid-cols-2 gap-3">
            <NumberField
              id={fieldId("duration")}
              label="Duración (minutos):"
              min={1}
              max={limits.durationMin}
              step={1}
              value={values.durationText}
              onValueChange={(durationText) => setAndRecheck({ durationText })}
            >
              <div className="flex gap-1.5 mt-1.5">
                {quickDurations.map((quick) => (
                  <button
                    key={quick}
                    type="button"
                    aria-pressed={minutes === quick}
                    onClick={() => setAndRecheck({ durationText: String(quick) })}
                    className={clsx(
                      "flex-1 px-2 py-1 rounded-lg text-xs font-medium border transition-colors",
                      minutes === quick
                        ? "bg-violet-600 border-violet-400/60 text-white"
                        : "glass-btn text-slate-300",
                    )}
                  >
                    {quick}m
                  </button>
                ))}
              </div>
            </NumberField>
            <SelectField
              id={fieldId("type")}
              label="Tipo de sesión:"
              value={values.type}
              onChange={(event) => set({ type: event.target.value })}
              options={typeOptions(values.type)}
            />
          </div>

          <InputField
            id={fieldId("note")}
            label="Nota o resumen:"
            type="text"
            placeholder="¿Qué lograste en esta sesión?..."
            value={values.note}
            onChange={(event) => set({ note: event.target.value })}
          />

          <div className="grid grid-cols-2 gap-3">
            <SelectField
              id={fieldId("rating")}
              label="Valoración de concentración:"
              value={values.focusRating}
              onChange={(event) => set({ focusRating: event.target.value })}
              options={ratingOptions(values.focusRating)}
            >
              <input
                type="text"
                aria-label="Nota opcional de concentración"
                className={clsx(fieldClass, "w-full mt-2 text-ellipsis")}
                maxLength={focusNoteMaxLength}
                placeholder="Nota opcional de concentración"
                title={values.focusNote === "" ? "Nota opcional de concentración" : undefined}
                value={values.focusNote}
                onChange={(event) => set({ focusNote: event.target.value })}
              />
            </SelectField>
            <SessionField id={fieldId("distractions")} label="Distracciones registradas:">
              <div className="flex gap-2">
                <CountInput
                  id={fieldId("distractions")}
                  className={fieldClass}
                  boxClassName="w-20 shrink-0"
                  max={limits.distractions}
                  value={values.distractionCount}
                  onChange={(distractionCount) => set({ distractionCount })}
                />
                <SelectBox
                  aria-label="Categoría de las distracciones"
                  boxClassName="flex-1"
                  className={clsx(fieldClass, "w-full")}
                  value={values.distractionCategory}
                  onChange={(event) => set({ distractionCategory: event.target.value })}
                  options={categoryOptions(values.distractionCategory)}
                />
              </div>
            </SessionField>
          </div>

          <SessionField id={fieldId("warnings")} label="Avisos de aplicaciones a evitar:">
            <CountInput
              id={fieldId("warnings")}
              className={fieldClass}
              boxClassName="w-32"
              max={limits.blockerWarnings}
              value={values.blockerWarnings}
              onChange={(blockerWarnings) => set({ blockerWarnings })}
            />
          </SessionField>
        </div>

        <footer className="flex items-center gap-2 mt-3 pt-3 border-t border-white/10 shrink-0">
          {editingSession && (
            <button
              type="button"
              onClick={() => void remove()}
              className="flex items-center gap-1.5 px-3 py-2 rounded-xl text-sm font-medium text-rose-300 hover:bg-rose-500/10"
            >
              <Trash aria-hidden="true" className="w-4 h-4" />
              Eliminar sesión
            </button>
          )}
          <div className="flex-1" />
          <button
            type="button"
            onClick={() => void close()}
            className="glass-btn px-4 py-2 rounded-xl text-sm text-slate-200"
          >
            Cancelar
          </button>
          <button
            type="submit"
            disabled={saving}
            className="px-4 py-2 rounded-xl text-sm font-semibold bg-violet-600 hover:bg-violet-500 text-white shadow-lg shadow-violet-600/20 disabled:opacity-60"
          >
            {editingSession ? "Actualizar sesión" : "Crear sesión"}
          </button>
        </footer>
      </form>
    </ModalFrame>
  );
}
