import { useState } from "react";
import { ViewBoundary } from "../../kit/ViewBoundary";
import { ProjectManager } from "./ProjectManager";
import { PresetManager } from "./PresetManager";
import { TimerResetQuestion } from "./TimerResetQuestion";
import { TimerDetailsCard } from "./TimerDetailsCard";
import { TimerHeader } from "./TimerHeader";
import { TimerMainCard } from "./TimerMainCard";

/**
 * The timer tab. It keeps only which of its dialogs is open; the editors stay
 * mounted while the view lives, so a form closed half-filled is found again
 * as it was left.
 */
export function TimerView() {
  const [projectManagerOpen, setProjectManagerOpen] = useState(false);
  const [presetManagerOpen, setPresetManagerOpen] = useState(false);
  const [resetConfirmOpen, setResetConfirmOpen] = useState(false);

  return (
    <div className="h-full overflow-y-auto">
      {/* The details column takes what room the timer's card leaves it (that
          card keeps its ring's width), up to what a built-in preset's whole
          name needs; a maximised window gives it room for longer names. */}
      <div className="max-w-5xl min-[1400px]:max-w-6xl mx-auto p-6 flex flex-col gap-5">
        <TimerHeader />
        <div className="grid gap-5 lg:grid-cols-[minmax(18rem,1fr)_minmax(0,29rem)] min-[1400px]:grid-cols-[minmax(0,1fr)_minmax(0,30rem)] items-start">
          <TimerMainCard onAskReset={() => setResetConfirmOpen(true)} />
          <TimerDetailsCard
            onManageProjects={() => setProjectManagerOpen(true)}
            onManagePresets={() => setPresetManagerOpen(true)}
          />
        </div>
      </div>
      <ViewBoundary
        kind="dialog"
        isOpen={projectManagerOpen}
        onClose={() => setProjectManagerOpen(false)}
      >
        <ProjectManager isOpen={projectManagerOpen} onClose={() => setProjectManagerOpen(false)} />
      </ViewBoundary>
      <ViewBoundary
        kind="dialog"
        isOpen={presetManagerOpen}
        onClose={() => setPresetManagerOpen(false)}
      >
        <PresetManager isOpen={presetManagerOpen} onClose={() => setPresetManagerOpen(false)} />
      </ViewBoundary>
      <ViewBoundary
        kind="dialog"
        isOpen={resetConfirmOpen}
        onClose={() => setResetConfirmOpen(false)}
      >
        <TimerResetQuestion isOpen={resetConfirmOpen} onClose={() => setResetConfirmOpen(false)} />
      </ViewBoundary>
    </div>
  );
}
