import clsx from "clsx";
import type { ReactNode } from "react";
import { GlassCard } from "../../kit/GlassCard";

export interface ModalFrameProps {
  /** Id of the element that names the dialog. */
  labelledBy: string;
  /** Size limits of the panel. */
  className?: string;
  children: ReactNode;
}

/**
 * A dialog panel over a dimmed, blurred backdrop that covers the window. A
 * click on the backdrop does nothing: what was typed or shown is closed
 * only through the panel's own buttons. The panel lies on the theme's
 * background colour, so a translucent panel (OLED's) does not show the view
 * behind it where the engine draws no blur.
 */
export function ModalFrame({ labelledBy, className, children }: ModalFrameProps) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center p-4 bg-slate-950/60 backdrop-blur-sm">
      <div
        className={clsx("w-full flex flex-col min-h-0 rounded-glass", className)}
        style={{ background: "var(--background)" }}
      >
        <GlassCard
          variant="strong"
          role="dialog"
          aria-modal="true"
          aria-labelledby={labelledBy}
          className="flex-1 min-h-0 flex flex-col shadow-2xl"
        >
          {children}
        </GlassCard>
      </div>
    </div>
  );
}
