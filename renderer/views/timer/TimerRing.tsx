import { useId } from "react";
import { formatRingClock } from "./clockFace";
import { ring, ringCircumference, ringOffset } from "./timerFace";
import { useShownTime } from "./useShownTime";
import type { PhaseType } from "../../model/types";

export interface TimerRingProps {
  type: PhaseType;
  color: string;
  projectName: string;
  projectColor: string;
  taskTitle: string | undefined;
}

/**
 * The arc, which shows what is left of the phase; it starts at the top and
 * runs clockwise. It and the clock are the only parts of the page a tick
 * changes, so they alone follow the running time.
 */
function ProgressArc({ type, stroke }: { type: PhaseType; stroke: string }) {
  const { progress } = useShownTime();
  return (
    <circle
      className="timer-progress-active"
      cx={ring.center}
      cy={ring.center}
      r={ring.radius}
      fill="none"
      stroke={stroke}
      strokeWidth={ring.strokeWidth}
      strokeLinecap="round"
      strokeDasharray={ringCircumference}
      strokeDashoffset={ringOffset(type, progress)}
      style={{ transition: "stroke-dashoffset 0.3s ease" }}
    />
  );
}

/** Elapsed time for the stopwatch, what is left otherwise. */
function RingClock({ type }: { type: PhaseType }) {
  const { elapsedSec, remainingSec } = useShownTime();
  return <>{formatRingClock(type === "stopwatch" ? elapsedSec : remainingSec)}</>;
}

/** The progress ring with the clock, the project and the task. */
export function TimerRing({ type, color, projectName, projectColor, taskTitle }: TimerRingProps) {
  const gradientId = useId();
  // The ring keeps its size whatever it holds, so a tick's new digits are
  // laid out within it and the rest of the page is not laid out again.
  return (
    <div className="relative [contain:size_layout] flex items-center justify-center w-[270px] h-[270px] [@media(max-height:700px)]:w-[220px] [@media(max-height:700px)]:h-[220px] max-w-full">
      <div
        aria-hidden="true"
        className="timer-backglow absolute inset-8 rounded-full blur-3xl opacity-30 pointer-events-none"
        style={{ background: color }}
      />
      <svg
        aria-hidden="true"
        viewBox={`0 0 ${ring.size} ${ring.size}`}
        className="absolute inset-0 w-full h-full -rotate-90"
      >
        <defs>
          <linearGradient id={gradientId} x1="0%" y1="0%" x2="100%" y2="100%">
            <stop offset="0%" style={{ stopColor: color }} />
            <stop offset="100%" style={{ stopColor: "var(--accent-secondary)" }} />
          </linearGradient>
        </defs>
        {/* The faint white track vanishes on a light panel; there it is grey. */}
        <circle
          className="timer-progress-track [html.light_&]:stroke-slate-400/25"
          cx={ring.center}
          cy={ring.center}
          r={ring.radius}
          fill="none"
          stroke="rgba(255,255,255,0.08)"
          strokeWidth={ring.strokeWidth}
        />
        <ProgressArc type={type} stroke={`url(#${gradientId})`} />
      </svg>
      <div className="relative flex flex-col items-center text-center px-8 min-w-0">
        <div
          role="timer"
          aria-live="off"
          className="font-mono text-6xl [@media(max-height:700px)]:text-5xl font-bold tracking-tight tabular-nums text-white"
        >
          <RingClock type={type} />
        </div>
        <div className="mt-2 flex items-center gap-2 text-sm text-slate-300 max-w-[200px]">
          <span
            aria-hidden="true"
            className="shrink-0 w-2 h-2 rounded-full"
            style={{ background: projectColor }}
          />
          <div className="truncate" title={projectName}>
            {projectName}
          </div>
        </div>
        {taskTitle !== undefined && (
          <div className="mt-1 text-xs text-slate-400 truncate max-w-[200px]" title={taskTitle}>
            {taskTitle}
          </div>
        )}
      </div>
    </div>
  );
}
