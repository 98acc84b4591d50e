// A page reloaded while the user works in it (the import reloads it to load
// the new document) starts with the keyboard focus nowhere: the next key
// does nothing and a screen reader says nothing of where it is. Once the
// page shows, the focus goes to the landing control of the tab's view (the
// timer's start and pause), or, when that never comes, wherever a control
// that went away hands it. A page opened afresh leaves the focus alone.
import { useEffect } from "react";
import { focusIsNowhere, landFocus, landingControlIn } from "../kit/focusLanding";

/** Frames to wait for the page to show and its view to be drawn. */
const maxFrames = 600;

function wasReloaded(): boolean {
  const [navigation] = performance.getEntriesByType?.("navigation") ?? [];
  return (navigation as PerformanceNavigationTiming | undefined)?.type === "reload";
}

export function useFocusAfterReload(): void {
  useEffect(() => {
    if (!wasReloaded()) return undefined;
    let frames = 0;
    let frame = requestAnimationFrame(function again() {
      // The user, or a dialog that opened with the page, came first.
      if (!focusIsNowhere()) return;
      // Hidden until the theme is applied, the page's controls take no
      // focus yet, and the tab's view comes a moment after the page.
      const first = landingControlIn(document.querySelector("main"));
      first?.focus();
      if (first && document.activeElement === first) return;
      frames += 1;
      if (frames < maxFrames) frame = requestAnimationFrame(again);
      else landFocus();
    });
    return () => cancelAnimationFrame(frame);
  }, []);
}
