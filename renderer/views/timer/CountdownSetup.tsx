import clsx from "clsx";
import { useId } from "react";
import { countdownQuickMinutes, countdownSlider } from "./timerFace";

export interface CountdownSetupProps {
  minutes: number;
  onChange: (minutes: number) => void;
}

/** The length of an idle countdown: a slider and four quick lengths. */
export function CountdownSetup({ minutes, onChange }: CountdownSetupProps) {
  const sliderId = useId();
  const lengthId = useId();
  return (
    <div className="w-full max-w-sm flex flex-col items-center gap-3">
      {/* The label names the slider alone: wrapped around it, with the length
          beside it, the slider's name would run the two together. */}
      <div className="w-full flex flex-col gap-2 text-sm text-slate-300">
        <span className="flex justify-between">
          <label htmlFor={sliderId}>Duración objetivo:</label>
          <span id={lengthId} className="font-semibold text-white tabular-nums">
            {minutes} min
          </span>
        </span>
        <input
          id={sliderId}
          aria-describedby={lengthId}
          type="range"
          min={countdownSlider.min}
          max={countdownSlider.max}
          step={countdownSlider.step}
          value={minutes}
          onChange={(event) => onChange(Number(event.target.value))}
          className="w-full accent-violet-500"
        />
      </div>
      <div className="flex gap-2">
        {countdownQuickMinutes.map((quick) => (
          <button
            key={quick}
            type="button"
            aria-pressed={quick === minutes}
            onClick={() => onChange(quick)}
            className={clsx(
              "px-3 py-1 rounded-lg text-xs font-medium border transition-colors",
              quick === minutes
                ? "bg-white/20 text-white border-white/25"
                : "text-slate-400 border-slate-400/25 hover:text-white hover:bg-white/5",
            )}
          >
            {quick}m
          </button>
        ))}
      </div>
    </div>
  );
}
