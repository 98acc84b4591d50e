// The mini window's picture of the main page's timer.
import type { DataState } from "../model/dataStore";
import type { TimerState } from "../model/timer/types";
import { currentModeClass } from "../kit/appearance";
import { elapsedAt } from "../views/window/miniClock";
import type { MiniSnapshot } from "../model/messages";
import { findRecord, nonEmptyTextField } from "../model/recordFields";

const fallbackProjectName = "Quillmet";
const fallbackProjectColor = "#8B5CF6";

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/**
 * The moment the timer's elapsed seconds were true: for a running clock the
 * instant its running stretch reached them, so the mini window, counting on
 * from it by the whole second, changes its clock exactly when the main page
 * does, however late the snapshot was built or sent.
 */
function readingTime(timer: TimerState, nowMs: number): number {
  if (timer.status !== "running" || timer.startedTimestamp === null) return nowMs;
  const earlier = Math.max(0, timer.accumulatedElapsedSec);
  return timer.startedTimestamp + (timer.elapsedSec - earlier) * 1000;
}

export function buildMiniSnapshot(
  timer: TimerState,
  data: Pick<DataState, "projects" | "settings">,
  nowMs: number,
): MiniSnapshot {
  const project = findRecord(data.projects, timer.selectedProjectId);
  return {
    type: timer.type,
    status: timer.status,
    elapsedSec: timer.elapsedSec,
    remainingSec: timer.remainingSec,
    targetDurationSec: timer.targetDurationSec,
    progress: timer.progress,
    projectName: nonEmptyTextField(project, "name") ?? fallbackProjectName,
    projectColor: nonEmptyTextField(project, "color") ?? fallbackProjectColor,
    distractionCount: timer.distractions.length,
    theme: data.settings.theme,
    colorTheme: nonEmptyText(data.settings.colorTheme) ?? "aurora",
    mode: currentModeClass(),
    updatedAt: readingTime(timer, nowMs),
  };
}

/**
 * True when the mini window would show the same from `next` as it shows,
 * counting on, from `previous`, now and later: a running clock that only
 * moved on by whole seconds needs no new snapshot, so a running timer sends
 * none at all until something else changes.
 */
export function sameMiniReading(
  previous: MiniSnapshot | null,
  next: MiniSnapshot,
  nowMs: number,
): boolean {
  if (previous === null) return false;
  const fields = [
    "type",
    "status",
    "targetDurationSec",
    "projectName",
    "projectColor",
    "distractionCount",
    "theme",
    "colorTheme",
    "mode",
  ] as const;
  if (fields.some((field) => previous[field] !== next[field])) return false;
  if (next.status !== "running") return previous.elapsedSec === next.elapsedSec;
  // Both count on from the same start of the elapsed time, and agree now
  // (a clock set back holds the main page's time where the count cannot).
  const startOf = (snapshot: MiniSnapshot) => snapshot.updatedAt - snapshot.elapsedSec * 1000;
  return (
    startOf(previous) === startOf(next) && elapsedAt(previous, nowMs) === elapsedAt(next, nowMs)
  );
}
