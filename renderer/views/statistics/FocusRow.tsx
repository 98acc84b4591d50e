import type { ReactNode } from "react";

export interface FocusRowProps {
  label: ReactNode;
  value: ReactNode;
}

/** A label at the left, cut when too long, and its figure at the right. */
export function FocusRow({ label, value }: FocusRowProps) {
  return (
    <div className="flex items-center justify-between gap-3 min-w-0">
      <div
        className="truncate text-slate-300"
        title={typeof label === "string" ? label : undefined}
      >
        {label}
      </div>
      <div className="shrink-0 text-slate-400 tabular-nums">{value}</div>
    </div>
  );
}
