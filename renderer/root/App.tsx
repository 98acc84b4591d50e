// The main window's root: it loads the document, drives the timer, keeps the
// appearance in step with the settings, handles the keyboard, switches tabs
// and the full-screen focus mode, and mounts the effects that live as long
// as the main page. The order of the effects below is deliberate: the mode
// class is set before the theme is applied, because the theme reads it.
import { Suspense, startTransition, useEffect, useRef, useState } from "react";
import { useBlockerMonitorSync } from "./useBlockerMonitorSync";
import { useBlockerWarningListener } from "./useBlockerWarningListener";
import { useDataStore } from "../state/dataStore";
import { useGlobalShortcutListener } from "./useGlobalShortcutListener";
import { useGlobalShortcutRegistration } from "./useGlobalShortcutRegistration";
import { useSystemThemeListener } from "./useSystemThemeListener";
import { useTabWrap } from "./useTabWrap";
import { useFocusAfterReload } from "./useFocusAfterReload";
import { resetTimer } from "../state/timerReset";
import { useTimerStore } from "../state/useTimerStore";
import { appParts } from "./appParts";
import { viewIsPending } from "./lazyView";
import {
  applyThemeFor,
  modeFor,
  rememberAppearance,
  setModeClass,
  systemPrefersDark,
} from "../kit/appearance";
import { subscribe } from "../host/bridges/subscription";
import { windowBridge } from "../host/bridges/windowBridge";
import { isEditableTarget, isSpaceOperatedTarget } from "../kit/editableTarget";
import { ViewBoundary } from "../kit/ViewBoundary";
import { commandForKey, type KeyCommand } from "./keyboard";
import { MeshBackground } from "./MeshBackground";
import { Sidebar, type TabId } from "./Sidebar";
import { toggleTimer } from "../model/timer/timerToggle";
import { useHideControls } from "./useHideControls";
import { useMiniSnapshotPublisher } from "./useMiniSnapshotPublisher";
import { requestDocument } from "./requestDocument";
import { useSessionTimeIndexUpkeep } from "./useSessionTimeIndexUpkeep";
import { useTimerTicks } from "./useTimerTicks";
import { LiveRegion } from "./LiveRegion";
import { announceSaved } from "../state/saveOutcome";
import { useFocusRescue } from "./useFocusRescue";
import { useFocusAcrossFocusMode } from "./useFocusAcrossFocusMode";
import { useFocusRetold } from "./useFocusRetold";
import { useTimerAnnouncements } from "./useTimerAnnouncements";
import { useSaveFailureAnnouncements } from "./useSaveFailureAnnouncements";
import { useSavesBeforeTheEnd } from "./useSavesBeforeTheEnd";

/**
 * How long after its frame the page's first view with the document takes to
 * be on screen: the window's compositing runs in other processes and
 * threads, and measured on a software-rendered desktop it took 130-180 ms.
 */
const framePresentationMs = 200;

/** How long after the document is in the other tabs' views are fetched. */
export const viewPreloadDelayMs = 2000;

/**
 * Leaves full screen (false) or switches it (no argument); the state follows
 * the result, and a failure is only written to the console.
 */
function changeFullscreen(setFullscreen: (fullscreen: boolean) => void, target?: false): void {
  const failure =
    target === false ? "No se pudo salir del modo foco:" : "No se pudo cambiar el modo foco:";
  windowBridge.toggleFullscreen(target).then(setFullscreen, (error: unknown) => {
    console.error(failure, error);
  });
}

/**
 * Shows a tab's view. One whose script has not arrived yet would suspend:
 * it is shown in a transition, which keeps the view in place on screen until
 * the new one can be drawn. Any other is shown at once.
 */
function changeTab(setActiveTab: (tab: TabId) => void, tab: TabId): void {
  if (viewIsPending(appParts.views[tab])) startTransition(() => setActiveTab(tab));
  else setActiveTab(tab);
}

/**
 * The root's effects that follow the timer's status and the end of a phase.
 * They live in a component that draws nothing: in the root, each start,
 * pause and phase end would draw the whole page again.
 */
function PhaseFollowers() {
  // 8. A rating is asked in the main window, so leave mini mode for it.
  const pendingRatingSessionId = useDataStore((state) => state.pendingRatingSessionId);
  useEffect(() => {
    if (pendingRatingSessionId) windowBridge.toggleMiniMode(false).catch(() => undefined);
  }, [pendingRatingSessionId]);
  // 10. The blocker monitor runs while a pomodoro does.
  useBlockerMonitorSync();
  return null;
}

export function App() {
  const isLoaded = useDataStore((state) => state.isLoaded);
  const theme: unknown = useDataStore((state) => state.settings.theme);
  const colorTheme: unknown = useDataStore((state) => state.settings.colorTheme);
  const focusModeHideAll: unknown = useDataStore((state) => state.settings.focusModeHideAll);
  const updateSettings = useDataStore((state) => state.updateSettings);

  const [activeTab, setActiveTab] = useState<TabId>("timer");
  const selectTab = (tab: TabId) => changeTab(setActiveTab, tab);
  const [fullscreen, setFullscreen] = useState(false);
  const [controlsVisible, setControlsVisible] = useState(true);
  const [resetConfirmOpen, setResetConfirmOpen] = useState(false);
  // Followed only while the question is open: the root draws the whole page,
  // and a running clock must not draw it again every second.
  const elapsedSec = useTimerStore((state) => (resetConfirmOpen ? state.elapsedSec : 0));

  const hideAll = focusModeHideAll === true;
  const chromeHidden = fullscreen && hideAll;

  // 1. Load, once. The guard keeps strict mode's second mount from loading
  // again; a document the page entry already asked for is not asked again.
  const loadStarted = useRef(false);
  useEffect(() => {
    if (loadStarted.current) return;
    loadStarted.current = true;
    // The engine writes the title at each change only; a page loaded again
    // (after an import) would leave the caption of the page before, perhaps
    // a clock the host still counts, until its first one.
    useTimerStore.getState().syncTitle();
    requestDocument();
  }, []);

  // 2. Tick while running: once a second while shown, less often while hidden.
  useTimerTicks();
  useSessionTimeIndexUpkeep();

  // 3. Mode class; "system" follows the preference at the time the settings change.
  useEffect(() => {
    setModeClass(modeFor(theme, colorTheme, systemPrefersDark()));
  }, [theme, colorTheme]);

  // 4. Theme, only once the load has settled: this is what makes the page visible.
  useEffect(() => {
    if (!isLoaded) return;
    rememberAppearance(theme, applyThemeFor(colorTheme));
  }, [isLoaded, theme, colorTheme]);

  // 4a. Once the page has drawn the document and the frame has had time to
  // reach the screen, a long list of it still to come may be read: read
  // sooner, it holds that frame back (the page's thread parses it, and the
  // workers that inflate it take the cores the frame is drawn with).
  useEffect(() => {
    if (!isLoaded) return;
    let presented: number | undefined;
    const frame = requestAnimationFrame(() => {
      presented = window.setTimeout(
        () => useDataStore.getState().documentShown(),
        framePresentationMs,
      );
    });
    return () => {
      cancelAnimationFrame(frame);
      window.clearTimeout(presented);
    };
  }, [isLoaded]);

  // 4b. The other tabs' views, fetched once the page has been up a moment.
  useEffect(() => {
    if (!isLoaded) return;
    const preload = window.setTimeout(() => {
      appParts.preloadViews?.().catch((error: unknown) => {
        console.error("No se pudieron cargar las vistas:", error);
      });
    }, viewPreloadDelayMs);
    return () => window.clearTimeout(preload);
  }, [isLoaded]);

  // 14. Hiding the focus mode's controls (before the keyboard, which shows them too).
  const onMouseMove = useHideControls(fullscreen, hideAll, setControlsVisible);
  const showControls = onMouseMove;
  const controlsHidden = chromeHidden && !controlsVisible;

  // 5. Keyboard.
  useEffect(() => {
    const run = (command: KeyCommand) => {
      const timer = useTimerStore.getState();
      switch (command.kind) {
        case "leaveFullscreen":
          changeFullscreen(setFullscreen, false);
          break;
        case "switchFullscreen":
          changeFullscreen(setFullscreen);
          break;
        case "playPause":
          toggleTimer(timer);
          break;
        case "reset":
          if (timer.status !== "idle") setResetConfirmOpen(true);
          break;
        case "skip":
          timer.skipPhase();
          break;
        case "distraction":
          timer.recordDistraction("otra");
          break;
        case "miniMode":
          windowBridge.toggleMiniMode().catch(() => undefined);
          break;
        case "tab":
          changeTab(setActiveTab, command.tab);
          break;
      }
    };

    const onKeyDown = (event: KeyboardEvent) => {
      // With everything hidden in the focus mode a key brings the controls
      // back, as a mouse move does; only the keys that leave act at once.
      if (chromeHidden) showControls();
      const command = commandForKey(event, {
        fullscreen,
        inEditable: isEditableTarget(event.target),
        onSpaceControl: isSpaceOperatedTarget(event.target),
      });
      const leaves = command?.kind === "leaveFullscreen" || command?.kind === "switchFullscreen";
      if (controlsHidden && !leaves) {
        event.preventDefault();
        return;
      }
      if (!command) return;
      event.preventDefault();
      run(command);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [fullscreen, chromeHidden, controlsHidden, showControls]);

  // 6 and 7. Global shortcut and the system's light or dark setting.
  useGlobalShortcutListener(theme, colorTheme);
  useSystemThemeListener(theme, colorTheme);
  useTabWrap();
  useGlobalShortcutRegistration();

  // 8 and 10 (leaving mini mode for a rating, the blocker monitor) follow
  // the timer in PhaseFollowers. 9 and 11: the mini window's link and the
  // blocker's warnings.
  useMiniSnapshotPublisher();
  useBlockerWarningListener();
  // A save held back goes before the program ends or the page reloads.
  useSavesBeforeTheEnd();

  // 12. A page shown again brings a running timer up to date at once.
  useEffect(() => {
    const onVisibilityChange = () => {
      if (document.visibilityState === "visible") useTimerStore.getState().tick();
    };
    document.addEventListener("visibilitychange", onVisibilityChange);
    return () => document.removeEventListener("visibilitychange", onVisibilityChange);
  }, []);

  // 13. Full screen, read at mount and followed.
  useEffect(() => {
    let notified = false;
    let active = true;
    windowBridge.isFullscreen().then(
      (value) => {
        // A notification that came first is newer than this answer.
        if (active && !notified) setFullscreen(value);
      },
      () => undefined,
    );
    const stop = subscribe(windowBridge.onFullscreenChange, (value: boolean) => {
      notified = true;
      setFullscreen(value);
      setControlsVisible(true);
    });
    return () => {
      active = false;
      stop();
    };
  }, []);

  // What changed out of the focus's sight, told to a screen reader.
  useTimerAnnouncements();
  useSaveFailureAnnouncements();
  useFocusRescue();
  useFocusAfterReload();
  useFocusAcrossFocusMode(fullscreen);
  useFocusRetold();

  const { TitleBar, FocusMode, RecoveredTimer, FocusRating, ResetConfirm } = appParts;
  const ActiveView = appParts.views[activeTab];

  return (
    <div
      className="app-shell relative w-full h-full min-w-0 min-h-0 flex flex-col bg-slate-950 overflow-hidden font-sans text-slate-100 select-none"
      onMouseMove={onMouseMove}
    >
      {!fullscreen && <MeshBackground />}
      {!chromeHidden && TitleBar && <TitleBar />}
      <div className="flex-1 min-h-0 min-w-0 flex overflow-hidden z-10">
        {!chromeHidden && <Sidebar activeTab={activeTab} onSelectTab={selectTab} />}
        <main className="flex-1 min-w-0 min-h-0 overflow-hidden flex flex-col">
          {fullscreen
            ? FocusMode && (
                <ViewBoundary key="focus">
                  <FocusMode
                    onExit={() => changeFullscreen(setFullscreen, false)}
                    hideAll={hideAll}
                    controlsVisible={hideAll ? controlsVisible : true}
                    // The button's words turn over, which the bus does not carry.
                    onToggleHideAll={() => {
                      void announceSaved(
                        () => updateSettings({ focusModeHideAll: !hideAll }),
                        hideAll ? "Interfaz visible." : "Interfaz oculta.",
                      );
                    }}
                  />
                </ViewBoundary>
              )
            : ActiveView && (
                // Another tab draws afresh: one tab's fault does not follow the user to the next.
                <ViewBoundary resetKey={activeTab}>
                  <Suspense fallback={null}>
                    <ActiveView />
                  </Suspense>
                </ViewBoundary>
              )}
        </main>
      </div>
      {RecoveredTimer && (
        <ViewBoundary kind="dialog">
          <RecoveredTimer />
        </ViewBoundary>
      )}
      {FocusRating && (
        <ViewBoundary kind="dialog">
          <FocusRating />
        </ViewBoundary>
      )}
      {ResetConfirm && (
        <ViewBoundary
          kind="dialog"
          isOpen={resetConfirmOpen}
          onClose={() => setResetConfirmOpen(false)}
        >
          <ResetConfirm
            isOpen={resetConfirmOpen}
            elapsedSec={elapsedSec}
            onConfirm={() => {
              resetTimer();
              setResetConfirmOpen(false);
            }}
            onCancel={() => setResetConfirmOpen(false)}
          />
        </ViewBoundary>
      )}
      <LiveRegion />
      <PhaseFollowers />
    </div>
  );
}
