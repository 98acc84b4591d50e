import { GlassCard } from "../../kit/GlassCard";
import { useDataStore } from "../../state/dataStore";
import { CountdownSetup } from "./CountdownSetup";
import { CycleIndicator } from "./CycleIndicator";
import { TimerControls } from "./TimerControls";
import { TimerRing } from "./TimerRing";
import {
  countdownMinutes,
  cycleRow,
  followsCycle,
  phaseColor,
  projectDotColor,
  shownPreset,
  shownProject,
} from "./timerFace";
import { findRecord, textField } from "../../model/recordFields";
import { useShallow } from "zustand/react/shallow";
import { useTimerStore } from "../../state/useTimerStore";

/** The ring, the cycle row, the countdown set-up and the controls. */
export function TimerMainCard({ onAskReset }: { onAskReset: () => void }) {
  // Only what is drawn: every tick replaces the state. The clock's own
  // values are read by the ring's clock and arc alone, so a tick draws
  // nothing else.
  const timer = useTimerStore(
    useShallow((state) => ({
      type: state.type,
      status: state.status,
      targetDurationSec: state.targetDurationSec,
      currentCycle: state.currentCycle,
      selectedProjectId: state.selectedProjectId,
      selectedTaskId: state.selectedTaskId,
      selectedPresetId: state.selectedPresetId,
    })),
  );
  const actions = useTimerStore.getState();
  const projects = useDataStore((state) => state.projects);
  const presets = useDataStore((state) => state.presets);
  const tasks = useDataStore((state) => state.tasks);
  const colorTheme: unknown = useDataStore((state) => state.settings.colorTheme);

  const project = shownProject(projects, timer.selectedProjectId);
  const color = phaseColor(timer.type, project);
  const task = timer.selectedTaskId ? findRecord(tasks, timer.selectedTaskId) : undefined;
  const cycles = followsCycle(timer.type);

  return (
    <GlassCard className="flex flex-col items-center gap-6 py-8 [@media(max-height:700px)]:gap-4 [@media(max-height:700px)]:py-6">
      {cycles && (
        <CycleIndicator
          row={cycleRow(timer.currentCycle, shownPreset(presets, timer.selectedPresetId))}
          color={color}
        />
      )}
      <TimerRing
        type={timer.type}
        color={color}
        projectName={project ? textField(project, "name") : "Quillmet"}
        projectColor={projectDotColor(project, colorTheme)}
        taskTitle={task && textField(task, "title")}
      />
      {timer.type === "countdown" && timer.status === "idle" && (
        <CountdownSetup
          minutes={countdownMinutes(timer.targetDurationSec)}
          onChange={(minutes) => actions.setCustomCountdownDuration(minutes)}
        />
      )}
      <TimerControls
        status={timer.status}
        canSkip={cycles}
        onReset={() => {
          if (useTimerStore.getState().status !== "idle") onAskReset();
        }}
        onStart={() => {
          if (useTimerStore.getState().status === "paused") actions.resume();
          else actions.start();
        }}
        onPause={() => actions.pause()}
        onSkip={() => actions.skipPhase()}
      />
    </GlassCard>
  );
}
