import type { ReactNode } from "react";

export interface FocusBoxProps {
  title: string;
  children: ReactNode;
}

/** One box of the concentration panel. */
export function FocusBox({ title, children }: FocusBoxProps) {
  return (
    <section className="glass-subtle rounded-glass-sm p-4 min-w-0" aria-label={title}>
      <h4 className="text-sm font-semibold text-white mb-3">{title}</h4>
      <div className="space-y-2 text-xs">{children}</div>
    </section>
  );
}
