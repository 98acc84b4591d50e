import clsx from "clsx";
import type { LucideIcon } from "lucide-react";

export interface IconButtonProps {
  icon: LucideIcon;
  /** The tooltip, which also names the button for assistive technology. */
  label: string;
  onClick: () => void;
  className?: string;
}

/** A button that shows only an icon; its tooltip says what it does. */
export function IconButton({ icon: Icon, label, onClick, className }: IconButtonProps) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={clsx(
        "p-2 rounded-lg text-slate-400 hover:text-white hover:bg-white/10 transition-colors",
        className,
      )}
    >
      <Icon className="w-4 h-4" aria-hidden="true" />
    </button>
  );
}
