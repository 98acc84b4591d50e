// Hiding the focus mode's controls. With the hide-all option on in full
// screen they vanish 2200 ms after they were last shown, and every mouse move
// shows them again; at most one hiding timer is ever pending.
import { useCallback, useEffect, useRef } from "react";

export const hideControlsDelayMs = 2200;

/** Runs the hiding timer over the caller's `controlsVisible`; answers the mouse-move handler. */
export function useHideControls(
  fullscreen: boolean,
  hideAll: boolean,
  setControlsVisible: (visible: boolean) => void,
): () => void {
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancelHiding = useCallback(() => {
    if (hideTimer.current !== null) clearTimeout(hideTimer.current);
    hideTimer.current = null;
  }, []);

  const hideLater = useCallback(() => {
    cancelHiding();
    hideTimer.current = setTimeout(() => {
      hideTimer.current = null;
      setControlsVisible(false);
    }, hideControlsDelayMs);
  }, [cancelHiding, setControlsVisible]);

  useEffect(() => {
    cancelHiding();
    setControlsVisible(true);
    if (fullscreen && hideAll) hideLater();
    return cancelHiding;
  }, [fullscreen, hideAll, cancelHiding, hideLater, setControlsVisible]);

  return useCallback(() => {
    if (!hideAll) return;
    setControlsVisible(true);
    hideLater();
  }, [hideAll, hideLater, setControlsVisible]);
}
