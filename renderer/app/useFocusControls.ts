// Whether the focus mode shows its controls. With the hide-all option on in
// full screen they vanish 2200 ms after they were last shown, and every mouse
// move shows them again; at most one hiding timer is ever pending.
import { useCallback, useEffect, useRef, useState } from "react";

export const hideControlsDelayMs = 2200;

export function useFocusControls(fullscreen: boolean, hideAll: boolean) {
  const [controlsVisible, setControlsVisible] = useState(true);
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
  }, [cancelHiding]);

  useEffect(() => {
    cancelHiding();
    setControlsVisible(true);
    if (fullscreen && hideAll) hideLater();
    return cancelHiding;
  }, [fullscreen, hideAll, cancelHiding, hideLater]);

  const onMouseMove = useCallback(() => {
    if (!hideAll) return;
    setControlsVisible(true);
    hideLater();
  }, [hideAll, hideLater]);

  const showControls = useCallback(() => setControlsVisible(true), []);

  return { controlsVisible, onMouseMove, showControls };
}
