import clsx from "clsx";
import type { LucideIcon } from "lucide-react";

export interface ModeButtonProps {
  active: boolean;
  onClick: () => void;
  icon: LucideIcon;
  label: string;
}

/** One side of the month/week switch; the active one is highlighted. */
export function ModeButton({ active, onClick, icon: Icon, label }: ModeButtonProps) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={clsx(
        "flex items-center gap-1.5 px-3 py-1.5 rounded-lg text-sm font-medium transition-colors",
        active
          ? "bg-white/20 text-white shadow-sm"
          : "text-slate-400 hover:text-slate-200 hover:bg-white/5",
      )}
    >
      <Icon aria-hidden="true" className="w-4 h-4" />
      {label}
    </button>
  );
}
