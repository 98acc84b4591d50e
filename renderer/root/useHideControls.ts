// Hiding the focus mode's controls. With the hide-all option on in full
// screen they vanish 2200 ms after they were last shown, and every mouse move
// shows them again; at most one hiding timer is ever pending. A move to the
// place of the last one is no move: the engine sends one when it is asked to
// look again at what is under a resting pointer (root/tooltipUpkeep), as the
// controls vanish from under it.
import { useCallback, useEffect, useRef } from "react";

export const hideControlsDelayMs = 2200;

/** Where a mouse event puts the pointer on the screen. */
export interface PointerPlace {
  screenX: number;
  screenY: number;
}

/**
 * Runs the hiding timer over the caller's `controlsVisible`; answers what
 * shows the controls: called with a mouse event it is the mouse-move
 * handler, without one (a key) it shows them in any case.
 */
export function useHideControls(
  fullscreen: boolean,
  hideAll: boolean,
  setControlsVisible: (visible: boolean) => void,
): (move?: PointerPlace) => void {
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastPlace = useRef<PointerPlace | null>(null);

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

  return useCallback(
    (move?: PointerPlace) => {
      if (move) {
        const last = lastPlace.current;
        lastPlace.current = { screenX: move.screenX, screenY: move.screenY };
        if (last && last.screenX === move.screenX && last.screenY === move.screenY) return;
      }
      if (!hideAll) return;
      setControlsVisible(true);
      hideLater();
    },
    [hideAll, hideLater, setControlsVisible],
  );
}
