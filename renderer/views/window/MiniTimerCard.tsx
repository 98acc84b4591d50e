// The mini window's card: a header that moves the window, the clock counted
// on from the latest snapshot, the distraction row during a work phase and
// the play/pause and skip buttons. Every control only asks the main page to
// act; what changed comes back with the next snapshot.
import clsx from "clsx";
import { CircleAlert, Maximize2, Minus, Pause, Play, SkipForward, X } from "lucide-react";
import { SelectBox } from "../../kit/SelectBox";
import { StateTooltip } from "../../kit/StateTooltip";
import type { MiniAction, MiniSnapshot } from "../../model/messages";
import { windowBridge } from "../../host/bridges/windowBridge";
import { timerToggleName } from "../../model/timer/timerToggle";
import { createDragRegionHandler } from "./dragRegion";
import { readMiniClock, showsDistractionRow } from "./miniClock";
import { useMiniClockNow } from "./useMiniClockNow";

export interface MiniTimerCardProps {
  snapshot: MiniSnapshot | null;
  connectionError: string | null;
  onAction: (action: MiniAction) => void;
}

const categoryOptions = [
  { value: "pensamientos", label: "Pensamientos" },
  { value: "cansancio", label: "Cansancio" },
  { value: "ruido", label: "Ruido" },
  { value: "móvil", label: "Móvil" },
  { value: "personas", label: "Personas" },
  { value: "otra", label: "Otra" },
] as const;

// The mini window does not maximize: a double click on its header only moves it.
const onHeaderMouseDown = createDragRegionHandler({ maximizeOnDoubleClick: false });

const windowButtons = [
  {
    title: "Minimizar Quillmet",
    icon: Minus,
    run: () => windowBridge.minimize(),
    failure: "No se pudo minimizar Quillmet:",
  },
  {
    title: "Restaurar Quillmet",
    icon: Maximize2,
    run: () => windowBridge.toggleMiniMode(false),
    failure: "No se pudo restaurar Quillmet:",
  },
  {
    title: "Cerrar modo mini y volver a Quillmet",
    icon: X,
    run: () => windowBridge.close(),
    failure: "No se pudo cerrar el modo mini:",
  },
] as const;

export function MiniTimerCard({ snapshot, connectionError, onAction }: MiniTimerCardProps) {
  const now = useMiniClockNow(snapshot);
  const clock = readMiniClock(snapshot, now);
  const running = snapshot?.status === "running";
  const distractionCount = snapshot?.distractionCount ?? 0;

  const onCategory = (category: string) => {
    // The list is controlled and always shows "Categoría…" again.
    if (category) onAction({ type: "distraction", category });
  };

  return (
    <section
      className="mini-window-card w-full h-full flex flex-col px-3.5 pt-2 pb-3"
      aria-label="Quillmet mini"
    >
      <header
        className="mini-header flex items-center justify-between gap-2 h-7 shrink-0"
        onMouseDown={onHeaderMouseDown}
      >
        <div className="flex items-center gap-2 min-w-0">
          <span
            className="mini-project-dot w-2 h-2 rounded-full shrink-0"
            style={{ backgroundColor: snapshot?.projectColor ?? "#8B5CF6" }}
            aria-hidden="true"
          />
          <div
            className="mini-project-name text-xs font-medium truncate max-w-[150px]"
            title={snapshot?.projectName ?? "Quillmet"}
          >
            {snapshot?.projectName ?? "Quillmet"}
          </div>
        </div>
        {/* Gaps between the buttons included: a near miss does not move the window. */}
        <div data-no-drag className="titlebar-no-drag flex items-center gap-0.5 shrink-0">
          {windowButtons.map(({ title, icon: Icon, run, failure }) => (
            <button
              key={title}
              type="button"
              title={title}
              aria-label={title}
              className="mini-icon-button w-6 h-6 rounded-md flex items-center justify-center"
              onClick={() => {
                run().catch((error: unknown) => console.error(failure, error));
              }}
            >
              <Icon className="w-3.5 h-3.5" aria-hidden="true" />
            </button>
          ))}
        </div>
      </header>

      <div className="flex-1 min-h-0 flex flex-col justify-center">
        <div
          className="mini-clock font-mono font-bold tabular-nums leading-none tracking-tight"
          style={{ fontSize: "clamp(28px, 16vw, 36px)" }}
          role="timer"
          aria-live="off"
        >
          {clock.text}
        </div>
        {!snapshot && (
          <p
            className="mini-connecting text-[11px] mt-1 truncate"
            role="status"
            title={connectionError ?? "Conectando con Quillmet…"}
          >
            {connectionError ?? "Conectando con Quillmet…"}
          </p>
        )}
        <div className="mini-track mt-2 h-1 w-full rounded-full overflow-hidden">
          <div
            className="mini-fill h-full rounded-full"
            style={{ width: `${clock.progress * 100}%` }}
          />
        </div>
      </div>

      {showsDistractionRow(snapshot) && (
        <div className="mini-row flex items-center gap-1.5 mt-2 shrink-0">
          <button
            type="button"
            title="Registrar distracción"
            className="mini-distraction glass-btn h-7 px-2 rounded-lg flex items-center gap-1 text-[11px] whitespace-nowrap"
            onClick={() => onAction({ type: "distraction", category: "otra" })}
          >
            <CircleAlert className="w-3.5 h-3.5 shrink-0" aria-hidden="true" />
            {" Distracción "}
            <span className="mini-distraction-count font-semibold tabular-nums">
              {distractionCount}
            </span>
          </button>
          <SelectBox
            aria-label="Categoría de distracción"
            boxClassName="flex-1"
            className="mini-select h-7 rounded-lg pl-1.5 text-[11px]"
            value=""
            onChoose={onCategory}
          >
            <option value="">Categoría…</option>
            {categoryOptions.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </SelectBox>
        </div>
      )}

      <div className="mini-row flex items-center justify-center gap-3 mt-2 shrink-0">
        <StateTooltip title={running ? "Pausar" : "Iniciar"}>
          <button
            type="button"
            // As the main window's button: a fixed name and the pressed state,
            // which the bus carries, where a changed name is never told.
            aria-label={timerToggleName}
            aria-pressed={running}
            className={clsx(
              "mini-toggle w-9 h-9 rounded-full flex items-center justify-center text-white",
              running ? "mini-toggle-pause bg-amber-500" : "mini-toggle-play bg-violet-600",
            )}
            onClick={() => onAction({ type: "toggle" })}
          >
            {running ? (
              <Pause className="w-4 h-4" aria-hidden="true" />
            ) : (
              <Play className="w-4 h-4 translate-x-px" aria-hidden="true" />
            )}
          </button>
        </StateTooltip>
        <button
          type="button"
          title="Saltar fase"
          aria-label="Saltar fase"
          className="mini-skip glass-btn w-8 h-8 rounded-full flex items-center justify-center"
          onClick={() => onAction({ type: "skip" })}
        >
          <SkipForward className="w-3.5 h-3.5" aria-hidden="true" />
        </button>
      </div>
    </section>
  );
}
