import clsx from "clsx";
import { Settings2, type LucideIcon } from "lucide-react";
import { useId } from "react";
import type { PickerEntry } from "./pickerEntries";
import { SelectBox } from "../../kit/SelectBox";
import { timerSelectBoxClass, timerSelectClass } from "./timerSelect";

export interface PickerRowProps {
  icon: LucideIcon;
  label: string;
  value: string;
  entries: readonly PickerEntry[];
  /** A deliberate choice: the arrows alone do not change the running phase. */
  onChange: (value: string) => void;
  /** The tooltip of the button that opens the list's editor, when it has one. */
  manageTitle?: string;
  onManage?: () => void;
}

/** One labelled list of the timer's selections, with the button that opens its editor. */
export function PickerRow({
  icon: Icon,
  label,
  value,
  entries,
  onChange,
  manageTitle,
  onManage,
}: PickerRowProps) {
  const id = useId();
  return (
    <div className="flex items-center gap-3 min-w-0">
      <Icon aria-hidden="true" className="w-4 h-4 shrink-0 text-violet-300" />
      <label htmlFor={id} className="w-[4.75rem] shrink-0 text-sm text-slate-300">
        {label}
      </label>
      <SelectBox
        id={id}
        value={value}
        onChoose={onChange}
        boxClassName={clsx(timerSelectBoxClass, "flex-1")}
        className={timerSelectClass}
      >
        {entries.map((entry) => (
          <option key={entry.value} value={entry.value}>
            {entry.label}
          </option>
        ))}
      </SelectBox>
      {onManage && (
        <button
          type="button"
          title={manageTitle}
          aria-label={manageTitle}
          onClick={onManage}
          className="glass-btn shrink-0 w-8 h-8 rounded-lg flex items-center justify-center text-slate-300"
        >
          <Settings2 aria-hidden="true" className="w-4 h-4" />
        </button>
      )}
    </div>
  );
}
