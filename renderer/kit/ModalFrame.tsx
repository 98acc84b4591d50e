import {
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from "react";
import clsx from "clsx";
import { GlassCard } from "./GlassCard";
import { focusableSelector } from "./focusLanding";
import { focusWhenShown } from "./focusWhenShown";
import { makeOutsideInert } from "./inertOutside";
import { isTabKey } from "./tabKey";
import { PoliteRegion } from "./PoliteRegion";
import { announcements, renewLiveRegion } from "../model/announcements";

export interface ModalFrameProps {
  /** The id of the element that names the dialog. */
  labelledBy: string;
  /**
   * The ids of the body texts a screen reader reads out as the dialog
   * opens, after its name: what the user decides on (the minutes a reset
   * keeps or throws away, the project of the timer to recover).
   */
  describedBy?: string;
  /**
   * Escape asks for this, as the dialog's own "close" or "cancel". Without
   * it the page's keyboard shortcuts stay on under the dialog: its keys go
   * on to the window, where Space on a focused button still presses it and
   * Escape does what it does on the page.
   */
  onEscape?: () => void;
  /** Takes the keyboard focus when the dialog opens; else the first control does. */
  initialFocus?: RefObject<HTMLElement | null>;
  /**
   * Where the focus goes when the dialog closes, asked then (the record
   * the dialog made, say); by default, or when this answers null, back to
   * the element that had it when the dialog opened.
   */
  returnFocus?: () => HTMLElement | null;
  /**
   * Makes the page behind the dialog inert while it is open, so that a
   * screen reader does not reach it first. Off by default: the dialogs
   * drawn inside a view keep Tab inside by the frame's own cycle, the
   * backdrop takes the pointer, and the engine's accessibility tree holds
   * only the open `aria-modal` dialog, shown as modal (the end-to-end
   * accessibility test reads both). With a view's part inert the engine's
   * automation was once seen to hang on keys typed into the session form,
   * so only the dialogs the root places over the whole page ask for it.
   */
  inertPage?: boolean;
  /**
   * How a dialog taller than the window scrolls: "card", the whole card
   * (the default); "content", a column of the dialog's own whose middle
   * scrolls between a header and a footer that stay in place (the height
   * limit then comes from `className`).
   */
  scroll?: "card" | "content";
  /** Size limits of the panel. */
  className?: string;
  children: ReactNode;
}

/**
 * The page's messages told while the dialog is open, read out inside it:
 * the engine's accessibility tree holds only the open modal dialog, so the
 * root's live region is out of a screen reader's reach meanwhile (a
 * session deleted in the day detail would be told to nobody).
 */
function DialogLiveRegion() {
  const [openedAt] = useState(() => announcements.getState().serial);
  const { text, serial } = useSyncExternalStore(announcements.subscribe, announcements.getState);
  return <PoliteRegion text={text} serial={serial} after={openedAt} />;
}

/**
 * A modal dialog over the whole window: a dimmed, blurred backdrop that
 * takes the pointer (a click on it does nothing: what was typed or shown is
 * closed only through the dialog's own buttons or Escape) and a glass card.
 * While it is open, keys pressed in it stay in it (unless it has no
 * `onEscape`), so Space presses the focused button instead of starting the
 * timer, and Escape closes it instead of asking to reset the timer; Tab
 * cycles within it, and the page behind it may be made inert, out of reach
 * of screen readers. The focus moves into
 * it when it opens and returns to where it was when it closes.
 */
export function ModalFrame({
  labelledBy,
  describedBy,
  onEscape,
  initialFocus,
  returnFocus,
  inertPage = false,
  scroll = "card",
  className,
  children,
}: ModalFrameProps) {
  const cardRef = useRef<HTMLDivElement>(null);
  const backdropRef = useRef<HTMLDivElement>(null);
  const column = scroll === "content";

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const releasePage =
      inertPage && backdropRef.current ? makeOutsideInert(backdropRef.current) : () => {};
    const target =
      initialFocus?.current ??
      cardRef.current?.querySelector<HTMLElement>(focusableSelector) ??
      cardRef.current;
    const stopFocusing = focusWhenShown(target);
    return () => {
      stopFocusing();
      releasePage();
      renewLiveRegion();
      const back = returnFocus?.() ?? previous;
      if (back?.isConnected) back.focus();
    };
    // Only when the dialog opens: later renders must not move the focus.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (onEscape) {
      // The page's shortcuts listen on the window; keys meant for the dialog never get there.
      event.stopPropagation();
      if (event.key === "Escape") {
        event.preventDefault();
        onEscape();
        return;
      }
    }
    if (!isTabKey(event) || !cardRef.current) return;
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
      ref={backdropRef}
      className="fixed inset-0 z-50 flex items-center justify-center p-4 bg-slate-950/70 backdrop-blur-sm"
      tabIndex={-1}
      onKeyDown={onKeyDown}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-describedby={describedBy}
        className={clsx("relative w-full", column && "flex flex-col min-h-0", className)}
      >
        {/* Where the backdrop blur is not drawn (software rendering), a
            translucent card would show the view behind it through the text. */}
        <div
          aria-hidden="true"
          className="absolute inset-0 rounded-glass"
          style={{ background: "color-mix(in srgb, var(--background), transparent 10%)" }}
        />
        <GlassCard
          variant="strong"
          className={clsx("shadow-2xl", column && "flex-1 min-h-0 flex flex-col")}
        >
          <div
            ref={cardRef}
            tabIndex={-1}
            className={clsx(
              "outline-none px-1 -mx-1",
              column ? "flex-1 min-h-0 flex flex-col" : "max-h-[calc(100vh-6rem)] overflow-y-auto",
            )}
          >
            {children}
          </div>
          <DialogLiveRegion />
        </GlassCard>
      </div>
    </div>
  );
}
