// The mini window's picture of the main page's timer.
import type { DataState } from "../data/dataStore";
import type { TimerState } from "../timer/types";
import { currentModeClass } from "./appearance";
import type { MiniSnapshot } from "./bridges/types";

const fallbackProjectName = "Quillmet";
const fallbackProjectColor = "#8B5CF6";

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

export function buildMiniSnapshot(
  timer: TimerState,
  data: Pick<DataState, "projects" | "settings">,
  nowMs: number,
): MiniSnapshot {
  const project = data.projects.find((candidate) => candidate?.id === timer.selectedProjectId);
  return {
    type: timer.type,
    status: timer.status,
    elapsedSec: timer.elapsedSec,
    remainingSec: timer.remainingSec,
    targetDurationSec: timer.targetDurationSec,
    progress: timer.progress,
    projectName: nonEmptyText(project?.name) ?? fallbackProjectName,
    projectColor: nonEmptyText(project?.color) ?? fallbackProjectColor,
    distractionCount: timer.distractions.length,
    theme: data.settings.theme,
    colorTheme: nonEmptyText(data.settings.colorTheme) ?? "aurora",
    mode: currentModeClass(),
    updatedAt: nowMs,
  };
}
