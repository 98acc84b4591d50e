import { useId } from "react";

export interface ToggleRowProps {
  title: string;
  help: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}

/**
 * A setting that is on or off: its title names the checkbox and its help
 * line describes it, and the whole row can be clicked.
 */
export function ToggleRow({ title, help, checked, disabled, onChange }: ToggleRowProps) {
  const id = useId();
  return (
    <label
      htmlFor={id}
      className="settings-row flex items-center justify-between gap-4 rounded-xl px-3.5 py-3 bg-white/5 border border-slate-400/20 cursor-pointer hover:bg-white/10 transition-colors"
    >
      <span className="min-w-0">
        <span id={`${id}-title`} className="block text-sm font-medium text-white">
          {title}
        </span>
        <span id={`${id}-help`} className="block mt-0.5 text-xs text-slate-400">
          {help}
        </span>
      </span>
      <input
        id={id}
        type="checkbox"
        aria-labelledby={`${id}-title`}
        aria-describedby={`${id}-help`}
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
        className="settings-checkbox w-4 h-4 shrink-0 cursor-pointer accent-[color:var(--accent-primary)]"
      />
    </label>
  );
}
