// A title bar drawn by the page is the window's handle: a primary press on
// it, outside its controls, starts moving the window, and the second press
// of a double click toggles maximize. Both are decided on the press itself:
// once a move has begun the window manager holds the pointer, so the page
// would not see a `dblclick` reliably, and acting on the press alone makes a
// double click toggle exactly once.
import { windowBridge } from "../../host/bridges/windowBridge";

/** Elements inside a drag region that keep their own mouse handling. */
const INTERACTIVE_SELECTOR = [
  "button",
  "a[href]",
  "input",
  "textarea",
  "select",
  "option",
  "label",
  "summary",
  "[contenteditable]:not([contenteditable='false'])",
  "[role='button']",
  "[role='link']",
  "[role='menuitem']",
  "[role='checkbox']",
  "[role='switch']",
  "[role='tab']",
  "[data-no-drag]",
].join(",");

/** The part of a mouse press the handler reads (DOM and React events fit). */
export interface DragPress {
  button: number;
  detail: number;
  target: EventTarget | null;
  currentTarget: EventTarget | null;
  preventDefault(): void;
}

export interface DragRegionOptions {
  /** Toggle maximize on a double click (off for windows that do not maximize). */
  maximizeOnDoubleClick?: boolean;
  bridge?: Pick<typeof windowBridge, "startDragging" | "toggleMaximize">;
}

const PRIMARY_BUTTON = 0;

export function isInteractiveTarget(
  target: EventTarget | null,
  region: EventTarget | null,
): boolean {
  if (!(target instanceof Element)) return false;
  const control = target.closest(INTERACTIVE_SELECTOR);
  if (!control) return false;
  // A region that is itself inside a control is still a handle as a whole.
  return !(region instanceof Element) || region.contains(control);
}

export function createDragRegionHandler(options: DragRegionOptions = {}) {
  const { maximizeOnDoubleClick = true, bridge = windowBridge } = options;
  return (event: DragPress): void => {
    if (event.button !== PRIMARY_BUTTON) return;
    if (isInteractiveTarget(event.target, event.currentTarget)) return;
    // No text selection or focus change while the window is being moved.
    event.preventDefault();
    const secondPress = event.detail > 0 && event.detail % 2 === 0;
    if (secondPress) {
      if (!maximizeOnDoubleClick) return;
      bridge.toggleMaximize().catch((error: unknown) => {
        console.error("No se pudo maximizar la ventana:", error);
      });
      return;
    }
    bridge.startDragging().catch((error: unknown) => {
      console.error("No se pudo mover la ventana:", error);
    });
  };
}

/** The main title bar's handler: drag, and maximize on a double click. */
export const onDragRegionMouseDown = createDragRegionHandler();
