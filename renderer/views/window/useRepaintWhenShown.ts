// Where the desktop has no compositor and the view draws without GL, WebKit
// repaints a see-through window that is shown again only where something
// changed since: the rest stays black until it changes too. Changing the
// whole page for a moment after the window is shown repaints all of it. The
// page learns it is visible before the window is on screen, so the change
// waits a little, and it is made again when the window takes the focus.
import { useEffect } from "react";

export const repaintClass = "mini-window-repaint";
export const repaintDelayMs = 150;

export function useRepaintWhenShown(): void {
  useEffect(() => {
    const classes = document.documentElement.classList;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame = 0;
    const repaint = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        cancelAnimationFrame(frame);
        classes.add(repaintClass);
        // Two frames: the first draws the changed page, the second puts it back.
        frame = requestAnimationFrame(() => {
          frame = requestAnimationFrame(() => classes.remove(repaintClass));
        });
      }, repaintDelayMs);
    };
    const onVisibilityChange = () => {
      if (document.visibilityState === "visible") repaint();
    };
    document.addEventListener("visibilitychange", onVisibilityChange);
    window.addEventListener("focus", repaint);
    return () => {
      document.removeEventListener("visibilitychange", onVisibilityChange);
      window.removeEventListener("focus", repaint);
      clearTimeout(timer);
      cancelAnimationFrame(frame);
      classes.remove(repaintClass);
    };
  }, []);
}
