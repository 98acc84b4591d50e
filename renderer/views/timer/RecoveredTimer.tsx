// Offers the timer that was running or paused when the program stopped: go
// on with it, keep it in the history, or discard it. It is modal to the
// pointer and to Tab, but the timer's shortcuts stay on under it, as do the
// mini window's actions: a phase started or skipped meanwhile replaces the
// offered one in the document, and the offer still records or drops it.
import { CircleCheck, History, Play, Trash } from "lucide-react";
import { useId, useRef, useState } from "react";
import { useDataStore } from "../../state/dataStore";
import { ModalFrame } from "../../kit/ModalFrame";
import {
  accumulatedText,
  keptSession,
  offeredNote,
  offeredProject,
  restoredSeconds,
} from "./recoveryOffer";
import { useTimerStore } from "../../state/useTimerStore";

export function RecoveredTimer() {
  const offered = useDataStore((state) => state.pendingRecoveredTimer);
  const projects = useDataStore((state) => state.projects);
  const engineIdle = useTimerStore((state) => state.status === "idle");
  const titleId = useId();
  const bodyId = useId();
  const detailsId = useId();
  const resumeRef = useRef<HTMLButtonElement>(null);
  const [busy, setBusy] = useState(false);

  if (!offered) return null;

  const seconds = restoredSeconds(offered);
  const project = offeredProject(offered, projects);
  const note = offeredNote(offered);

  /** Closes the offer; null replaces the stored timer only while no phase of the engine holds it. */
  const close = () => {
    const keepStored = useTimerStore.getState().status !== "idle";
    useDataStore.getState().clearRecoveredTimer({ keepActiveTimer: keepStored });
  };

  const resume = () => {
    if (busy) return;
    // The engine stores the restored phase itself, so it survives another
    // quit before it is started again.
    if (!useTimerStore.getState().recoverTimer(offered)) return;
    useDataStore.getState().clearRecoveredTimer({ keepActiveTimer: true });
  };

  const keep = async () => {
    if (busy) return;
    setBusy(true);
    const session = keptSession(offered, Date.now());
    if (!session) {
      setBusy(false);
      close();
      return;
    }
    // The session and the end of the stored timer are one save: written
    // apart, a stop between them would offer the phase again and record it
    // a second time.
    const keepStored = useTimerStore.getState().status !== "idle";
    try {
      await useDataStore.getState().keepRecoveredTimer(session, { keepActiveTimer: keepStored });
    } finally {
      setBusy(false);
      // Only a throw on the way leaves the offer open.
      if (useDataStore.getState().pendingRecoveredTimer) close();
    }
  };

  const discard = () => {
    if (busy) return;
    close();
  };

  return (
    // Escape answers nothing here (each answer keeps or drops recorded time,
    // so it takes one of the three buttons): it is the page's key.
    <ModalFrame
      labelledBy={titleId}
      describedBy={`${bodyId} ${detailsId}`}
      initialFocus={resumeRef}
      inertPage
      // The offer comes with the page, before the focus was anywhere: the
      // answer leads to the timer's own start button ("Reanudar" after a resume).
      returnFocus={() => document.querySelector<HTMLElement>("[data-timer-main-control]")}
      className="max-w-md"
    >
      <div className="flex items-start gap-3">
        <div className="rounded-full bg-violet-500/20 p-2 text-violet-300">
          <History size={22} />
        </div>
        <div>
          <h2 id={titleId} className="text-lg font-semibold text-white">
            Sesión previa detectada
          </h2>
          <p id={bodyId} className="mt-1 text-sm text-slate-400">
            La aplicación se cerró con un temporizador en curso.
          </p>
        </div>
      </div>

      <dl
        id={detailsId}
        className="glass-subtle mt-5 grid grid-cols-[auto_minmax(0,1fr)] items-center gap-x-2 gap-y-2 rounded-glass-sm p-4 text-sm"
      >
        <dt className="text-slate-400">Proyecto:</dt>
        <dd className="flex min-w-0 items-center gap-2 text-white">
          <span
            aria-hidden="true"
            className="h-2.5 w-2.5 shrink-0 rounded-full"
            style={{ backgroundColor: project.color }}
          />
          <div className="min-w-0 flex-1 truncate" title={project.name}>
            {project.name}
          </div>
        </dd>
        <dt className="text-slate-400">Tiempo acumulado:</dt>
        <dd className="text-white tabular-nums">{accumulatedText(seconds)}</dd>
        {note !== "" && (
          <>
            <dt className="text-slate-400">Nota:</dt>
            <dd className="min-w-0 truncate text-slate-200" title={note}>
              {note}
            </dd>
          </>
        )}
      </dl>

      <div className="mt-5 flex flex-col gap-2">
        <button
          ref={resumeRef}
          type="button"
          onClick={resume}
          disabled={busy || !engineIdle}
          className="flex items-center justify-center gap-2 rounded-glass-sm bg-violet-600 px-4 py-2.5 text-sm font-semibold text-white hover:bg-violet-500 disabled:opacity-60"
        >
          <Play size={16} />
          Reanudar sesión en curso
        </button>
        <button
          type="button"
          onClick={() => void keep()}
          disabled={busy}
          className="glass-btn flex items-center justify-center gap-2 rounded-glass-sm px-4 py-2.5 text-sm text-emerald-300"
        >
          <CircleCheck size={16} />
          Guardar en historial y reiniciar
        </button>
        <button
          type="button"
          onClick={discard}
          disabled={busy}
          className="glass-btn flex items-center justify-center gap-2 rounded-glass-sm px-4 py-2.5 text-sm text-rose-300"
        >
          <Trash size={16} />
          Descartar datos previos
        </button>
      </div>
    </ModalFrame>
  );
}
