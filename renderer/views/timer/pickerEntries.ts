// The entries of the timer view's project, preset and task lists. A list
// whose value is not one of its entries (the engine's project or preset was
// deleted or archived, its task archived) gets one extra entry for that
// value: what the list shows is then what will be recorded, and choosing any
// other entry is a change the list reports.
import type { Preset, Project, Task } from "../../model/types";

export interface PickerEntry {
  value: string;
  label: string;
}

/** The label of a value that no record names. */
export const unnamedEntryLabel = "—";
export const noTaskLabel = "Sin tarea";

function withValue(
  entries: PickerEntry[],
  value: string,
  label: string | undefined,
): PickerEntry[] {
  if (entries.some((entry) => entry.value === value)) return entries;
  return [{ value, label: label ?? unnamedEntryLabel }, ...entries];
}

export function projectEntries(
  projects: readonly Project[],
  selectedProjectId: string,
): PickerEntry[] {
  const active = projects
    .filter((project) => project.isArchived !== true)
    .map((project) => ({ value: project.id, label: project.name }));
  const selected = projects.find((project) => project.id === selectedProjectId);
  return withValue(active, selectedProjectId, selected && `${selected.name} (Archivado)`);
}

export function presetEntries(presets: readonly Preset[], selectedPresetId: string): PickerEntry[] {
  const entries = presets.map((preset) => ({ value: preset.id, label: preset.name }));
  return withValue(entries, selectedPresetId, undefined);
}

export function taskEntries(tasks: readonly Task[], selectedTaskId: string): PickerEntry[] {
  const open = tasks
    .filter((task) => task.status !== "archivada")
    .map((task) => ({ value: task.id, label: task.title }));
  const selected = tasks.find((task) => task.id === selectedTaskId);
  const entries =
    selectedTaskId === ""
      ? open
      : withValue(open, selectedTaskId, selected && `${selected.title} (Archivada)`);
  // "Sin tarea" stays first, before an extra entry for the selected task.
  return [{ value: "", label: noTaskLabel }, ...entries];
}
