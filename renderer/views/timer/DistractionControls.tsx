import { CircleAlert } from "lucide-react";
import { isWorkPhase } from "../../model/types";
import { SelectBox } from "../../kit/SelectBox";
import { distractionGroups, distractionPlaceholder } from "./distractionOptions";
import { timerSelectBoxClass, timerSelectClass } from "./timerSelect";
import { useTimerStore } from "../../state/useTimerStore";

const categoryGroups = distractionGroups.map((group) => ({
  label: group.label,
  options: group.entries.map((entry) => ({ value: entry.category, label: entry.label })),
}));

/**
 * Records a distraction of the current work phase: one button for the
 * default category and a list by category that returns to its placeholder
 * after each choice, so the same category can be chosen twice in a row.
 * Nothing is drawn while idle or during a break.
 */
export function DistractionControls() {
  const status = useTimerStore((state) => state.status);
  const type = useTimerStore((state) => state.type);
  const count = useTimerStore((state) => state.distractions.length);
  const recordDistraction = useTimerStore((state) => state.recordDistraction);

  if (status === "idle" || !isWorkPhase(type)) return null;

  return (
    <div
      role="group"
      aria-label="Registro de distracciones"
      className="flex flex-wrap items-center gap-2"
    >
      <button
        type="button"
        title="Registrar una distracción (D)"
        onClick={() => recordDistraction("otra")}
        className="glass-btn px-3 py-1.5 rounded-lg text-sm font-medium text-amber-300 flex items-center gap-2"
      >
        <CircleAlert aria-hidden="true" className="w-4 h-4" />
        <span>
          Me he distraído <span className="tabular-nums">{count}</span>
        </span>
      </button>
      <SelectBox
        aria-label="Registrar distracción con categoría"
        boxClassName={timerSelectBoxClass}
        className={timerSelectClass}
        value=""
        groups={categoryGroups}
        onChoose={(category) => {
          if (category) recordDistraction(category);
        }}
      >
        <option value="" disabled>
          {distractionPlaceholder}
        </option>
      </SelectBox>
    </div>
  );
}
