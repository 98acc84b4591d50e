// The window's focus back from a native message box, a file chooser or a
// drop-down's open list: the page's focus never moved, so the engine tells
// a screen reader nothing, and it stays on the toolkit's side of the window
// ("grayed"). Focusing the control again tells it where the user is.
import { useEffect } from "react";
import { focusIsNowhere } from "../kit/focusLanding";

export function useFocusRetold(): void {
  useEffect(() => {
    const onWindowFocus = (event: FocusEvent) => {
      if (event.target !== window || focusIsNowhere()) return;
      const active = document.activeElement;
      if (!(active instanceof HTMLElement)) return;
      active.blur();
      active.focus({ preventScroll: true });
    };
    window.addEventListener("focus", onWindowFocus);
    return () => window.removeEventListener("focus", onWindowFocus);
  }, []);
}
