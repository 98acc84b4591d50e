import clsx from "clsx";
import { useId } from "react";

export interface ChoiceOptionProps {
  name: string;
  title: string;
  /** A line under the title that describes the choice. */
  help?: string;
  checked: boolean;
  disabled?: boolean;
  onSelect: () => void;
}

/** One radio button of a choice, with its title and an optional help line; the whole row is clickable. */
export function ChoiceOption({
  name,
  title,
  help,
  checked,
  disabled,
  onSelect,
}: ChoiceOptionProps) {
  const id = useId();
  return (
    <label
      htmlFor={id}
      className={clsx(
        "flex items-start gap-3 rounded-xl px-3.5 py-2.5 border cursor-pointer transition-colors",
        checked ? "choice-option-checked" : "bg-white/5 border-white/10 hover:bg-white/10",
      )}
    >
      <input
        id={id}
        type="radio"
        name={name}
        checked={checked}
        disabled={disabled}
        aria-describedby={help ? `${id}-help` : undefined}
        onChange={onSelect}
        className="mt-0.5"
      />
      <span className="min-w-0">
        <span className="block text-sm font-medium text-white">{title}</span>
        {help && (
          <span id={`${id}-help`} className="block mt-0.5 text-xs text-slate-400">
            {help}
          </span>
        )}
      </span>
    </label>
  );
}
