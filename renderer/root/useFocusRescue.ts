// Keeps the keyboard focus somewhere. A control that goes away while it has
// the focus (a deleted record's row, a tab's view replaced by Ctrl+2, the
// focus mode drawn instead of the timer) leaves the focus on the body, where
// the next key does nothing; the engine tells nobody. A control that is only
// disabled for a moment (a button while its save runs) gets the focus back
// once it can take it; one that is gone hands it to the sensible first
// control (the open dialog's, the main region's, the current tab's).
//
// A click on the page's background also leaves the focus on the body; that
// is the user's own choice and is left alone.
import { useEffect } from "react";
import { canTakeFocus, focusIsNowhere, landFocus } from "../kit/focusLanding";

/**
 * The button that opened the list or menu `element` is in (the one beside it
 * whose `aria-expanded` is on), looked for a few levels up; null for none.
 */
function openerOf(element: HTMLElement): HTMLElement | null {
  let level: HTMLElement | null = element.parentElement;
  for (let depth = 0; level && depth < 3; depth += 1, level = level.parentElement) {
    for (const candidate of level.querySelectorAll<HTMLElement>('[aria-expanded="true"]')) {
      if (!candidate.contains(element)) return candidate;
    }
  }
  return null;
}

/** How long a disabled control may keep the focus waiting before it goes elsewhere. */
export const focusWaitMs = 1500;

/**
 * How long after a change the focus is looked at: a dialog that closes gives
 * the focus back in its clean-up, which runs a moment after its nodes are
 * gone, and a view focuses what it made once its render is done.
 */
const settleMs = 40;

export function useFocusRescue(): void {
  useEffect(() => {
    let held: HTMLElement | null = null;
    // A list closed by the choice made in it gives the focus back to its button.
    let opener: HTMLElement | null = null;
    let waiting: number | undefined;
    let settling: number | undefined;

    const stopWaiting = () => {
      window.clearTimeout(waiting);
      waiting = undefined;
    };

    const check = () => {
      if (!held || !focusIsNowhere()) return;
      if (canTakeFocus(held)) {
        stopWaiting();
        held.focus();
        return;
      }
      if (held.isConnected) {
        // Disabled or hidden for now: wait for it, but not for ever.
        if (waiting === undefined) {
          waiting = window.setTimeout(() => {
            waiting = undefined;
            if (held && focusIsNowhere()) landFocus();
          }, focusWaitMs);
        }
        return;
      }
      stopWaiting();
      held = null;
      if (opener && canTakeFocus(opener)) opener.focus();
      else landFocus();
    };

    const onFocusIn = (event: FocusEvent) => {
      stopWaiting();
      held = event.target instanceof HTMLElement ? event.target : null;
      opener = held ? openerOf(held) : null;
    };
    // A press outside the focused control that takes no focus itself moves
    // the focus to the body on purpose.
    const onPointerDown = (event: PointerEvent) => {
      if (held && event.target instanceof Node && !held.contains(event.target)) {
        stopWaiting();
        held = null;
      }
    };
    const checkSoon = () => {
      if (settling !== undefined || !held) return;
      settling = window.setTimeout(() => {
        settling = undefined;
        check();
      }, settleMs);
    };

    const observer = new MutationObserver(checkSoon);
    observer.observe(document.body, {
      childList: true,
      subtree: true,
      attributes: true,
      attributeFilter: ["disabled", "hidden", "inert"],
    });
    // Captured focus and blur: they reach the document from every element.
    document.addEventListener("focus", onFocusIn, true);
    document.addEventListener("blur", checkSoon, true);
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      stopWaiting();
      window.clearTimeout(settling);
      observer.disconnect();
      document.removeEventListener("focus", onFocusIn, true);
      document.removeEventListener("blur", checkSoon, true);
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, []);
}
