import { ListTodo, SlidersHorizontal, Tag } from "lucide-react";
import { GlassCard } from "../../kit/GlassCard";
import { useDataStore } from "../../state/dataStore";
import { DailyGoal } from "./DailyGoal";
import { DistractionControls } from "./DistractionControls";
import { PhaseNote } from "./PhaseNote";
import { PickerRow } from "./PickerRow";
import { presetEntries, projectEntries, taskEntries } from "./pickerEntries";
import { followsCycle } from "./timerFace";
import { useTimerStore } from "../../state/useTimerStore";

export interface TimerDetailsCardProps {
  onManageProjects: () => void;
  onManagePresets: () => void;
}

/** The project, preset and task of the phase, its distractions, its note and today's goal. */
export function TimerDetailsCard({ onManageProjects, onManagePresets }: TimerDetailsCardProps) {
  const type = useTimerStore((state) => state.type);
  const selectedProjectId = useTimerStore((state) => state.selectedProjectId);
  const selectedPresetId = useTimerStore((state) => state.selectedPresetId);
  const selectedTaskId = useTimerStore((state) => state.selectedTaskId);
  const setProject = useTimerStore((state) => state.setProject);
  const setPreset = useTimerStore((state) => state.setPreset);
  const setTask = useTimerStore((state) => state.setTask);
  const projects = useDataStore((state) => state.projects);
  const presets = useDataStore((state) => state.presets);
  const tasks = useDataStore((state) => state.tasks);

  return (
    <GlassCard className="flex flex-col gap-4">
      <PickerRow
        icon={Tag}
        label="Proyecto:"
        value={selectedProjectId}
        entries={projectEntries(projects, selectedProjectId)}
        onChange={setProject}
        manageTitle="Gestionar proyectos"
        onManage={onManageProjects}
      />
      {followsCycle(type) && (
        <PickerRow
          icon={SlidersHorizontal}
          label="Preset:"
          value={selectedPresetId}
          entries={presetEntries(presets, selectedPresetId)}
          onChange={setPreset}
          manageTitle="Gestionar presets"
          onManage={onManagePresets}
        />
      )}
      <div className="flex flex-col gap-1">
        <PickerRow
          icon={ListTodo}
          label="Tarea:"
          value={selectedTaskId}
          entries={taskEntries(tasks, selectedTaskId)}
          onChange={setTask}
        />
        <p className="pl-[6.5rem] text-xs text-slate-400">
          Al elegir una tarea con proyecto, se selecciona también.
        </p>
      </div>
      <DistractionControls />
      <PhaseNote />
      <DailyGoal />
    </GlassCard>
  );
}
