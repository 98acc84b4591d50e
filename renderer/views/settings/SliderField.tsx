import { useId, type ReactNode } from "react";
import { sliderValue, type SliderRange } from "./settingValues";

export interface SliderFieldProps {
  label: string;
  /** The value as the user reads it, shown on the right. */
  valueText: string;
  value: number;
  range: SliderRange;
  /** Called with every valid position; other input is ignored. */
  onValue: (value: number) => void;
  children?: ReactNode;
}

/** A labelled slider whose every movement reports its value. */
export function SliderField({
  label,
  valueText,
  value,
  range,
  onValue,
  children,
}: SliderFieldProps) {
  const id = useId();
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-4 text-sm">
        <label htmlFor={id} className="text-slate-300">
          {label}
        </label>
        <div className="font-semibold tabular-nums text-violet-300">{valueText}</div>
      </div>
      <input
        id={id}
        type="range"
        min={range.min}
        max={range.max}
        step={range.step}
        value={value}
        aria-valuetext={valueText}
        onChange={(event) => {
          const next = sliderValue(event.target.value, range);
          if (next !== null) onValue(next);
        }}
        className="settings-slider w-full cursor-pointer accent-[color:var(--accent-primary)]"
      />
      {children}
    </div>
  );
}
