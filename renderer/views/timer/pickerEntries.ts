// The entries of the timer view's project, preset and task lists. A list
// whose value is not one of its entries (the engine's project or preset was
// deleted or archived, its task archived) gets one extra entry for that
// value: what the list shows is then what will be recorded, and choosing any
// other entry is a change the list reports.
import { choosableRecords, findRecord, flagField, textField } from "../../model/recordFields";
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
  const active = choosableRecords(projects)
    .filter((project) => !flagField(project, "isArchived"))
    .map((project) => ({
      value: project.id,
      label: textField(project, "name", unnamedEntryLabel),
    }));
  const selected = findRecord(projects, selectedProjectId);
  return withValue(
    active,
    selectedProjectId,
    selected && `${textField(selected, "name", unnamedEntryLabel)} (Archivado)`,
  );
}

export function presetEntries(presets: readonly Preset[], selectedPresetId: string): PickerEntry[] {
  const entries = choosableRecords(presets).map((preset) => ({
    value: preset.id,
    label: textField(preset, "name", unnamedEntryLabel),
  }));
  return withValue(entries, selectedPresetId, undefined);
}

export function taskEntries(tasks: readonly Task[], selectedTaskId: string): PickerEntry[] {
  const open = choosableRecords(tasks)
    .filter((task) => task.status !== "archivada")
    .map((task) => ({ value: task.id, label: textField(task, "title", unnamedEntryLabel) }));
  const selected = findRecord(tasks, selectedTaskId);
  const entries =
    selectedTaskId === ""
      ? open
      : withValue(
          open,
          selectedTaskId,
          selected && `${textField(selected, "title", unnamedEntryLabel)} (Archivada)`,
        );
  // "Sin tarea" stays first, before an extra entry for the selected task.
  return [{ value: "", label: noTaskLabel }, ...entries];
}
