// The mini window's page: the latest snapshot of the main window's timer,
// drawn by the card, in the main window's theme. It keeps no document and no
// timer of its own; its buttons ask the main page to act.
import { useCallback, useEffect } from "react";
import { setModeClass } from "../../kit/appearance";
import type { MiniAction } from "../../model/messages";
import { windowBridge } from "../../host/bridges/windowBridge";
import { applyTheme } from "../../kit/themes";
import { firstControlIn, focusIsNowhere } from "../../kit/focusLanding";
import { focusWhenShown } from "../../kit/focusWhenShown";
import { lastInputWasKeyboard } from "../../kit/lastInput";
import { miniAppearanceFor } from "./miniAppearance";
import { MiniTimerCard } from "./MiniTimerCard";
import { useMiniConnection } from "./useMiniConnection";
import { useRepaintWhenShown } from "./useRepaintWhenShown";
import { useScreenCompositing } from "./useScreenCompositing";
import { useMiniStepAnnouncements } from "./useMiniStepAnnouncements";
import { PoliteRegion } from "../../kit/PoliteRegion";
import { useAnnouncement } from "../../state/announcer";

/** The mini window's own live region: what `useMiniStepAnnouncements` tells. */
function MiniLiveRegion() {
  const { text, serial } = useAnnouncement();
  return <PoliteRegion text={text} serial={serial} />;
}

export function MiniWindowApp() {
  const { snapshot, connectionError } = useMiniConnection();
  useMiniStepAnnouncements(snapshot);
  const composited = useScreenCompositing();
  useRepaintWhenShown();

  useEffect(() => {
    const root = document.documentElement;
    root.classList.add("mini-window");
    // Visible from the start with the stored appearance, so the connecting
    // notice shows while the main page comes up.
    root.style.visibility = "visible";
    return () => root.classList.remove("mini-window");
  }, []);

  // Without a compositor the window cannot be see-through: the card then
  // fills it edge to edge instead of leaving black corners around it.
  useEffect(() => {
    const classes = document.documentElement.classList;
    classes.toggle("mini-window-plain", !composited);
    return () => classes.remove("mini-window-plain");
  }, [composited]);

  // The window is shown and given the keyboard by the host; a page whose
  // focus is nowhere then hands it to its first control, so that the keys
  // act at once and a screen reader says where they are. The page learns
  // that it is shown before the window has the keyboard, and the engine
  // does not always tell the page when the window takes it, so both moments
  // count. Its controls stay hidden until the shown window draws its first
  // frames (their visibility eases in): the focus is asked for again at each
  // frame until one takes it. The engine would ring a control focused by a
  // page no one has touched yet, even for a window opened with the pointer:
  // the ring is asked for only when the user's last input, in either window,
  // was a key, and otherwise the engine draws it at the first key pressed.
  useEffect(() => {
    let stopFocusing = () => {};
    const focusFirstControl = () => {
      if (document.visibilityState !== "visible" || !focusIsNowhere()) return;
      stopFocusing();
      stopFocusing = focusWhenShown(firstControlIn(document.querySelector(".mini-mode")), {
        focusVisible: lastInputWasKeyboard(),
      });
    };
    window.addEventListener("focus", focusFirstControl);
    document.addEventListener("visibilitychange", focusFirstControl);
    return () => {
      stopFocusing();
      window.removeEventListener("focus", focusFirstControl);
      document.removeEventListener("visibilitychange", focusFirstControl);
    };
  }, []);

  const colorTheme = snapshot?.colorTheme;
  const mode = snapshot?.mode;
  useEffect(() => {
    if (colorTheme === undefined || mode === undefined) return;
    const appearance = miniAppearanceFor({ colorTheme, mode });
    setModeClass(appearance.mode);
    applyTheme(appearance.themeId, appearance.mode);
  }, [colorTheme, mode]);

  const onAction = useCallback((action: MiniAction) => {
    windowBridge.sendMiniAction(action).catch((error: unknown) => {
      console.error("No se pudo enviar la acción al temporizador:", error);
    });
  }, []);

  return (
    <div className="mini-mode w-full h-full overflow-hidden">
      <MiniTimerCard snapshot={snapshot} connectionError={connectionError} onAction={onAction} />
      <MiniLiveRegion />
    </div>
  );
}
