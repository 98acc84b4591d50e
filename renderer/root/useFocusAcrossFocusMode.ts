// The focus mode is drawn in place of the tab's view, so the control that
// had the focus when it began is gone when it ends. Leaving it gives the
// focus back to the same control drawn anew (the button that opened it,
// say), else to the tab's first control.
import { useEffect, useLayoutEffect, useRef } from "react";
import { findMarked, focusIsNowhere, landFocus, markOf, type FocusMark } from "../kit/focusLanding";

export function useFocusAcrossFocusMode(fullscreen: boolean): void {
  const lastMark = useRef<FocusMark | null>(null);
  const markAtEntry = useRef<FocusMark | null>(null);
  const inFocusMode = useRef(false);

  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      if (!inFocusMode.current) lastMark.current = markOf(event.target as Element | null);
    };
    document.addEventListener("focus", onFocusIn, true);
    return () => document.removeEventListener("focus", onFocusIn, true);
  }, []);

  useLayoutEffect(() => {
    if (fullscreen) {
      inFocusMode.current = true;
      markAtEntry.current = lastMark.current;
      return undefined;
    }
    if (!inFocusMode.current) return undefined;
    inFocusMode.current = false;
    const mark = markAtEntry.current;
    markAtEntry.current = null;
    const giveBack = () => {
      if (!focusIsNowhere()) return true;
      const control = mark ? findMarked(mark) : null;
      if (!control) return false;
      control.focus();
      return true;
    };
    if (giveBack()) return undefined;
    // A view still being drawn is looked for once more in the next frame.
    const frame = requestAnimationFrame(() => {
      if (!giveBack()) landFocus();
    });
    return () => cancelAnimationFrame(frame);
  }, [fullscreen]);
}
