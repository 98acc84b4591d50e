import { Calendar, Plus, X } from "lucide-react";
import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { IconButton } from "../../kit/IconButton";
import { confirmDialog } from "../../kit/nativeDialogs";
import { announceSaved } from "../../state/saveOutcome";
import {
  buildDayDetail,
  formatDuration,
  parseDateKey,
  projectsById,
} from "../../model/calendar/calendar";
import { useDataStore } from "../../state/dataStore";
import type { Session } from "../../model/types";
import { capitalizeWords } from "./calendarViewModel";
import { dayTitle, noSessionsText } from "./dayDetailText";
import { DaySessionRow } from "./DaySessionRow";
import { ModalFrame } from "../../kit/ModalFrame";
import { focusWhenShown } from "../../kit/focusWhenShown";
import { ProjectDistribution } from "./ProjectDistribution";

export const deleteSessionQuestion = "¿Eliminar esta sesión de productividad?";

export interface DayDetailProps {
  isOpen: boolean;
  onClose: () => void;
  dateKey: string | null | undefined;
  /** Only this project's sessions; absent for every project. */
  filterProjectId?: string;
  onAddSession: (date: Date) => void;
  onEditSession: (session: Session) => void;
}

/** One day: its total, the time by project and every session that lies on it. */
export function DayDetail(props: DayDetailProps) {
  if (!props.isOpen || !props.dateKey) return null;
  return <DayDetailPanel {...props} dateKey={props.dateKey} />;
}

function DayDetailPanel({
  onClose,
  dateKey,
  filterProjectId,
  onAddSession,
  onEditSession,
}: DayDetailProps & { dateKey: string }) {
  const sessions = useDataStore((state) => state.sessions);
  const projects = useDataStore((state) => state.projects);
  const tasks = useDataStore((state) => state.tasks);
  const deleteSession = useDataStore((state) => state.deleteSession);

  const summary = useMemo(
    () => buildDayDetail(sessions, projects, dateKey, filterProjectId),
    [sessions, projects, dateKey, filterProjectId],
  );
  const projectMap = useMemo(() => projectsById(projects), [projects]);

  // After a deletion the focus goes to the row that took the deleted one's
  // place, else the one before it, else the note that the day is empty:
  // never to the dialog's first control, far from where the user was.
  const listRef = useRef<HTMLUListElement>(null);
  const emptyRef = useRef<HTMLParagraphElement>(null);
  const [landing, setLanding] = useState<{ removedId: string; index: number } | null>(null);
  // Placed as soon as the list is drawn, before the page's own rescue of a
  // focus left nowhere steps in, and again at the next frames while the
  // window that asked the question gives the keyboard back.
  const stopLanding = useRef(() => {});
  useLayoutEffect(() => {
    if (landing === null) return;
    if (summary.sessions.some((entry) => entry.session.id === landing.removedId)) return;
    setLanding(null);
    const rows = listRef.current?.querySelectorAll<HTMLElement>(":scope > li") ?? [];
    const target = rows.length > 0 ? rows[Math.min(landing.index, rows.length - 1)] : null;
    stopLanding.current();
    stopLanding.current = focusWhenShown(target ?? emptyRef.current);
  }, [landing, summary]);
  useLayoutEffect(() => () => stopLanding.current(), []);
  // Keys that stay with their session when one before it goes, so that the
  // rows after it are not drawn anew (a row just drawn may not take the
  // focus yet).
  const rowKeys = useMemo(() => {
    const seen = new Map<unknown, number>();
    return summary.sessions.map((entry) => {
      const count = seen.get(entry.session.id) ?? 0;
      seen.set(entry.session.id, count + 1);
      return `${String(entry.session.id)}-${count}`;
    });
  }, [summary]);

  const addSession = () => {
    onClose();
    onAddSession(parseDateKey(dateKey));
  };
  const editSession = (session: Session) => {
    onClose();
    onEditSession(session);
  };
  const removeSession = async (session: Session, index: number, rowName: string) => {
    // The question names the session below it: each row has the same bin.
    if (!(await confirmDialog(`${deleteSessionQuestion}\n\n${rowName}`))) return;
    setLanding({ removedId: session.id, index });
    // A failed save is the store's to report; the list shows its current state.
    await announceSaved(() => deleteSession(session.id), "Sesión eliminada.");
    // A session the store kept (its save was refused) keeps its row and the focus.
    if (useDataStore.getState().sessions.some((kept) => kept.id === session.id)) setLanding(null);
  };

  return (
    <ModalFrame
      labelledBy="day-detail-title"
      describedBy="day-detail-total"
      onEscape={onClose}
      scroll="content"
      className="max-w-[36rem] max-h-[85vh]"
    >
      <header className="flex items-start gap-3 mb-4 shrink-0">
        <div className="p-2 rounded-xl bg-violet-500/15 text-violet-300">
          <Calendar aria-hidden="true" className="w-5 h-5" />
        </div>
        <div className="flex-1 min-w-0">
          <h2 id="day-detail-title" className="text-lg font-semibold text-white">
            {capitalizeWords(dayTitle(dateKey))}
          </h2>
          <p id="day-detail-total" className="text-sm text-slate-400">
            Total trabajado: {formatDuration(summary.totalDurationSec)}
          </p>
        </div>
        <IconButton
          icon={X}
          label="Cerrar"
          onClick={onClose}
          className="p-1.5 rounded-lg text-slate-400 hover:text-white hover:bg-white/5"
          iconClassName="w-5 h-5"
        />
      </header>

      <div className="flex-1 min-h-0 overflow-y-auto space-y-4 pr-1">
        {summary.totalDurationSec > 0 ? (
          <ProjectDistribution shares={summary.byProject} />
        ) : (
          <p
            ref={emptyRef}
            tabIndex={-1}
            className="rounded-2xl bg-white/5 border border-white/10 p-4 text-sm text-center text-slate-400 focus-visible:outline focus-visible:outline-2 focus-visible:outline-violet-400"
          >
            {noSessionsText}
          </p>
        )}

        <section aria-labelledby="day-detail-sessions">
          <div className="flex items-center justify-between mb-2">
            <h3
              id="day-detail-sessions"
              className="text-xs font-semibold uppercase tracking-wider text-slate-400"
            >
              Sesiones ({summary.sessions.length})
            </h3>
            <button
              type="button"
              onClick={addSession}
              className="flex items-center gap-1 text-xs font-medium text-violet-300 hover:text-violet-200"
            >
              <Plus aria-hidden="true" className="w-3.5 h-3.5" />
              Añadir sesión
            </button>
          </div>
          <ul ref={listRef} className="space-y-2">
            {summary.sessions.map((entry, index) => (
              <DaySessionRow
                key={rowKeys[index]}
                entry={entry}
                projects={projectMap}
                tasks={tasks}
                onEdit={() => editSession(entry.session)}
                onDelete={(rowName) => void removeSession(entry.session, index, rowName)}
              />
            ))}
          </ul>
        </section>
      </div>

      <footer className="flex items-center justify-between gap-3 mt-4 pt-4 border-t border-white/10 shrink-0">
        <button
          type="button"
          onClick={addSession}
          className="glass-btn flex items-center gap-1.5 px-3 py-2 rounded-xl text-sm text-slate-200"
        >
          <Plus aria-hidden="true" className="w-4 h-4" />
          Añadir sesión manual
        </button>
        <button
          type="button"
          onClick={onClose}
          className="glass-btn px-4 py-2 rounded-xl text-sm text-slate-200"
        >
          Cerrar
        </button>
      </footer>
    </ModalFrame>
  );
}
