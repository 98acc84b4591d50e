import type { ReactNode } from "react";

export interface SessionFieldProps {
  /** The id of the control the label names. */
  id: string;
  label: string;
  /** The control, and anything shown under it. */
  children: ReactNode;
}

/** One field of the session form: its label above its control. */
export function SessionField({ id, label, children }: SessionFieldProps) {
  return (
    <div>
      <label htmlFor={id} className="block text-xs font-medium text-slate-400 mb-1">
        {label}
      </label>
      {children}
    </div>
  );
}
