import clsx from "clsx";
import type { ReactNode } from "react";
import { GlassCard } from "../../app/GlassCard";

export interface ModalFrameProps {
  /** Id of the element that names the dialog. */
  labelledBy: string;
  className?: string;
  children: ReactNode;
}

/**
 * A dialog panel over a dimmed, blurred backdrop that covers the window. A
 * click on the backdrop does nothing: what was typed or shown is closed
 * only through the panel's own buttons.
 */
export function ModalFrame({ labelledBy, className, children }: ModalFrameProps) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center p-4 bg-slate-950/70 backdrop-blur-sm">
      <GlassCard
        variant="strong"
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        className={clsx("w-full flex flex-col shadow-2xl", className)}
      >
        {children}
      </GlassCard>
    </div>
  );
}
