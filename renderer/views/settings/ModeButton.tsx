import clsx from "clsx";
import { Monitor, Moon, Sun, type LucideIcon } from "lucide-react";
import type { ThemeMode } from "../../model/types";
import type { ModeChoice } from "./appearanceChoices";

const modeIcons: Record<ThemeMode, LucideIcon> = { system: Monitor, dark: Moon, light: Sun };

export interface ModeButtonProps {
  choice: ModeChoice;
  selected: boolean;
  disabled: boolean;
  onSelect: (mode: ThemeMode) => void;
}

/** One of the light, dark and system mode buttons. */
export function ModeButton({ choice, selected, disabled, onSelect }: ModeButtonProps) {
  const Icon = modeIcons[choice.id];
  return (
    <button
      type="button"
      aria-pressed={selected}
      disabled={disabled}
      onClick={() => onSelect(choice.id)}
      className={clsx(
        "min-w-0 flex flex-col items-center gap-1.5 rounded-2xl px-3 py-3.5 border text-center transition-colors duration-200",
        selected
          ? "bg-white/15 border-white/30 shadow-lg shadow-violet-500/10"
          : "bg-white/5 border-slate-400/20 hover:bg-white/10",
        disabled && "opacity-50 cursor-not-allowed",
      )}
    >
      <Icon
        aria-hidden="true"
        className={clsx("w-5 h-5", selected ? "text-violet-300" : "text-slate-400")}
      />
      <span className="text-sm font-semibold text-white">{choice.label}</span>
      <span className="text-[11px] leading-tight text-slate-400">{choice.line}</span>
    </button>
  );
}
