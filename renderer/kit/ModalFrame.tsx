import { useEffect, useRef, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import clsx from "clsx";
import { GlassCard } from "./GlassCard";

export interface ModalFrameProps {
  /** The id of the element that names the dialog. */
  labelledBy: string;
  /** Escape asks for this, as the dialog's own "close" or "cancel". */
  onEscape: () => void;
  /** Takes the keyboard focus when the dialog opens; else the first control does. */
  initialFocus?: RefObject<HTMLElement | null>;
  className?: string;
  children: ReactNode;
}

const focusableSelector =
  'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

/**
 * A modal dialog over the whole window: a dimmed, blurred backdrop that
 * takes the pointer (a click on it does nothing) and a glass card. While it
 * is open, keys pressed in it stay in it, so Space presses the focused button
 * instead of starting the timer, and Escape closes it instead of asking to
 * reset the timer; Tab cycles within it. The focus returns to where it was
 * when the dialog closes.
 */
export function ModalFrame({
  labelledBy,
  onEscape,
  initialFocus,
  className,
  children,
}: ModalFrameProps) {
  const cardRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const target =
      initialFocus?.current ?? cardRef.current?.querySelector<HTMLElement>(focusableSelector);
    (target ?? cardRef.current)?.focus();
    return () => {
      if (previous?.isConnected) previous.focus();
    };
    // Only when the dialog opens: later renders must not move the focus.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // The page's shortcuts listen on the window; keys meant for the dialog never get there.
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      onEscape();
      return;
    }
    if (event.key !== "Tab" || !cardRef.current) return;
    const focusable = [...cardRef.current.querySelectorAll<HTMLElement>(focusableSelector)];
    if (focusable.length === 0) return;
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center p-4 bg-slate-950/70 backdrop-blur-sm"
      tabIndex={-1}
      onKeyDown={onKeyDown}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        className={clsx("relative w-full", className)}
      >
        {/* Where the backdrop blur is not drawn (software rendering), a
            translucent card would show the view behind it through the text. */}
        <div
          aria-hidden="true"
          className="absolute inset-0 rounded-glass"
          style={{ background: "color-mix(in srgb, var(--background), transparent 10%)" }}
        />
        <GlassCard variant="strong" className="shadow-2xl">
          <div
            ref={cardRef}
            tabIndex={-1}
            className="max-h-[calc(100vh-6rem)] overflow-y-auto outline-none px-1 -mx-1"
          >
            {children}
          </div>
        </GlassCard>
      </div>
    </div>
  );
}
