// The calling window's own commands, mini mode, the events between the two
// windows and full screen. Each method names one host command or shell
// operation and hands back what it gives; a refusal rejects with its text.
//
// Shell operations used here (`<module>:<operation>`, arguments, answer):
// - `window:is_fullscreen`  {}                      -> bool
// - `window:set_fullscreen` {fullscreen: boolean}   -> null, once the state has changed
// - `window:set_popup_style` {background, text, selectedBackground, selectedText,
//   border} ("#rrggbb" each)                         -> null; styles the open lists of
//   drop-downs, which the engine draws as the toolkit's popups
// - `window:refresh_hover` {}                       -> null; the engine looks again at what
//   is under the pointer (its tooltip, the hover), as it does by itself only on a move
// Events listened to: `window:resized` ({width, height}) for `onFullscreenChange`,
// `window:compositing-changed` (bool) for `onCompositingChange`.
import {
  emitTo,
  invoke,
  listen,
  screenComposited,
  softwareRendering,
  windowLabel,
  type HostEvent,
  type UnlistenFn,
} from "../host";
import {
  FULLSCREEN_CHANGE_EVENT,
  MAIN_WINDOW,
  MINI_ACTION_EVENT,
  MINI_REQUEST_EVENT,
  MINI_SNAPSHOT_EVENT,
  MINI_WINDOW,
  WINDOW_COMPOSITING_CHANGED_EVENT,
  WINDOW_RESIZED_EVENT,
} from "./events";
import type { TitleClock } from "../../model/timer/title";
import type { MiniAction, MiniSnapshot } from "../../model/messages";

/** The colours of a drop-down's open list, each an opaque "#rrggbb". */
export interface PopupColours {
  background: string;
  text: string;
  selectedBackground: string;
  selectedText: string;
  border: string;
}

function isMiniWindow(): boolean {
  return windowLabel() === MINI_WINDOW;
}

function isFullscreen(): Promise<boolean> {
  return invoke<boolean>("window:is_fullscreen");
}

async function toggleFullscreen(fullscreen?: boolean): Promise<boolean> {
  const target = fullscreen ?? !(await isFullscreen());
  // Set even when the window already is in that state: the shell then
  // re-applies it, and listeners learn the state either way.
  await invoke("window:set_fullscreen", { fullscreen: target });
  window.dispatchEvent(new CustomEvent<boolean>(FULLSCREEN_CHANGE_EVENT, { detail: target }));
  return target;
}

async function toggleMiniMode(enabled?: boolean): Promise<boolean> {
  const target = enabled ?? !isMiniWindow();
  // A window in full screen cannot be hidden cleanly by the window manager,
  // and the focus mode would stay drawn behind the mini window.
  if (target && windowLabel() === MAIN_WINDOW && (await isFullscreen())) {
    await toggleFullscreen(false);
  }
  return invoke<boolean>("toggle_mini_mode", { enabled: target });
}

/**
 * Calls back with the full-screen state after every resize of the window
 * (the shell is asked each time) and on every switch made by this page.
 * Completes once the resize subscription is in place.
 */
async function onFullscreenChange(callback: (fullscreen: boolean) => void): Promise<UnlistenFn> {
  // Queries overlap while the window is resized; an answer older than the
  // latest change must not overwrite it.
  let generation = 0;
  let active = true;

  const onPageEvent = (event: Event) => {
    generation += 1;
    callback(Boolean((event as CustomEvent<boolean>).detail));
  };
  window.addEventListener(FULLSCREEN_CHANGE_EVENT, onPageEvent);

  let stopResize: UnlistenFn;
  try {
    stopResize = await listen(WINDOW_RESIZED_EVENT, () => {
      const asked = ++generation;
      isFullscreen().then(
        (fullscreen) => {
          if (active && asked === generation) callback(fullscreen);
        },
        (error) => console.warn("No se pudo consultar la pantalla completa:", error),
      );
    });
  } catch (error) {
    window.removeEventListener(FULLSCREEN_CHANGE_EVENT, onPageEvent);
    throw error;
  }

  return () => {
    if (!active) return;
    active = false;
    window.removeEventListener(FULLSCREEN_CHANGE_EVENT, onPageEvent);
    stopResize();
  };
}

function onCompositingChange(handler: (composited: boolean) => void): Promise<UnlistenFn> {
  return listen<unknown>(WINDOW_COMPOSITING_CHANGED_EVENT, (event) =>
    handler(event.payload === true),
  );
}

function onMiniAction(handler: (action: MiniAction) => void): Promise<UnlistenFn> {
  return listen<MiniAction>(MINI_ACTION_EVENT, (event) => handler(event.payload));
}

function onMiniRequest(handler: (event: HostEvent<null>) => void): Promise<UnlistenFn> {
  return listen<null>(MINI_REQUEST_EVENT, handler);
}

function onMiniSnapshot(handler: (snapshot: MiniSnapshot) => void): Promise<UnlistenFn> {
  return listen<MiniSnapshot>(MINI_SNAPSHOT_EVENT, (event) => handler(event.payload));
}

async function publishMiniSnapshot(snapshot: MiniSnapshot): Promise<void> {
  // Sent several times a second while a timer runs; a mini window that is
  // not there or not listening is no fault.
  try {
    await emitTo(MINI_WINDOW, MINI_SNAPSHOT_EVENT, snapshot);
  } catch {
    // ignored on purpose
  }
}

export const windowBridge = {
  minimize: (): Promise<null> => invoke<null>("minimize_window"),
  toggleMaximize: (): Promise<null> => invoke<null>("toggle_maximize_window"),
  close: (): Promise<null> => invoke<null>("close_window"),
  isMaximized: (): Promise<boolean> => invoke<boolean>("is_window_maximized"),
  /** With a clock, the host counts the title on by itself until the next call. */
  setTitle: (title: string, clock?: TitleClock): Promise<null> =>
    invoke<null>("set_window_title", clock ? { title, clock } : { title }),
  startDragging: (): Promise<null> => invoke<null>("start_window_dragging"),
  toggleMiniMode,
  isMiniWindow,
  /** The label of the window this page runs in. */
  windowLabel,
  sendMiniAction: (action: MiniAction): Promise<void> =>
    emitTo(MAIN_WINDOW, MINI_ACTION_EVENT, action),
  requestMiniSnapshot: (): Promise<void> => emitTo(MAIN_WINDOW, MINI_REQUEST_EVENT),
  publishMiniSnapshot,
  onMiniAction,
  onMiniRequest,
  onMiniSnapshot,
  toggleFullscreen,
  isFullscreen,
  onFullscreenChange,
  /** Whether the desktop composites windows now, as the host last told the page. */
  isScreenComposited: screenComposited,
  onCompositingChange,
  /** Whether the page is drawn in software (no GPU), decided once at start. */
  isSoftwareRendering: softwareRendering,
  setPopupStyle: (style: PopupColours): Promise<null> =>
    invoke<null>("window:set_popup_style", { ...style }),
  refreshHover: (): Promise<null> => invoke<null>("window:refresh_hover"),
};

export type WindowBridge = typeof windowBridge;
