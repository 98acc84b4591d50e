// The engine's tooltips kept true to the page. The engine works out what is
// under the pointer, and so which `title` it shows as a tooltip, only when the
// pointer moves; until then it keeps showing the last one: over a dialog that
// opened on top of its control, over a control that went away or now does
// something else ("Iniciar" become "Pausar"), on a window maximised under the
// pointer. So the page remembers the titled element the pointer last moved
// over, and when the page changes and that is no longer what lies under the
// pointer with that title, it asks the host to make the engine look again
// (which hides the tooltip, or shows what is there now).
import { windowBridge } from "../host/bridges/windowBridge";

export interface TooltipUpkeepOptions {
  /** What lies on top at a point of the window; the engine's own hit test by default. */
  elementAt?: (x: number, y: number) => Element | null;
  /** Makes the engine look again at what is under the pointer. */
  refresh?: () => Promise<unknown>;
}

// The changes that can take a control from under the pointer or change what
// it says: elements added or removed, and the attributes that hide, cover,
// move or rename one.
const watchedAttributes = ["title", "class", "style", "hidden", "inert", "open"];

interface Titled {
  element: Element;
  title: string;
}

/** The element whose title the engine shows for a point over `node`, as the engine finds it. */
function titledFrom(node: Element | null): Titled | null {
  const element = node?.closest("[title]");
  if (!element) return null;
  // An empty title stops the search and shows nothing, in the engine as here.
  const title = element.getAttribute("title") ?? "";
  return title.trim() ? { element, title } : null;
}

/** Starts the upkeep in this window's page; answers the function that stops it. */
export function keepTooltipsCurrent(options: TooltipUpkeepOptions = {}): () => void {
  const elementAt = options.elementAt ?? ((x, y) => document.elementFromPoint(x, y));
  const refresh = options.refresh ?? windowBridge.refreshHover;
  let pointer: { x: number; y: number } | null = null;
  // The titled element the engine found under the pointer when it last looked.
  let shown: Titled | null = null;
  let frame: number | null = null;
  let asking = false;

  const askAgain = () => {
    // One question at a time: the engine's answer is a move, which tells the rest.
    if (asking) return;
    asking = true;
    refresh()
      .catch(() => undefined)
      .finally(() => {
        asking = false;
      });
  };

  const check = () => {
    frame = null;
    if (!pointer || !shown) return;
    const now = titledFrom(elementAt(pointer.x, pointer.y));
    if (now && now.element === shown.element && now.title === shown.title) return;
    shown = now;
    askAgain();
  };

  const onMove = (event: MouseEvent) => {
    pointer = { x: event.clientX, y: event.clientY };
    shown = event.target instanceof Element ? titledFrom(event.target) : null;
  };
  const onOut = (event: MouseEvent) => {
    // Out of the page: the engine hides its tooltip by itself.
    if (event.relatedTarget === null) {
      pointer = null;
      shown = null;
    }
  };
  const onResize = () => {
    // The window moved or grew under the pointer: the last place in it is no
    // longer where the pointer is, so the engine is asked without a check.
    if (!pointer || !shown) return;
    shown = null;
    askAgain();
  };
  const observer = new MutationObserver(() => {
    if (shown && frame === null) frame = requestAnimationFrame(check);
  });

  window.addEventListener("mousemove", onMove, { capture: true, passive: true });
  window.addEventListener("mouseout", onOut, { capture: true, passive: true });
  window.addEventListener("resize", onResize);
  observer.observe(document.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: watchedAttributes,
  });

  return () => {
    observer.disconnect();
    if (frame !== null) cancelAnimationFrame(frame);
    window.removeEventListener("mousemove", onMove, { capture: true });
    window.removeEventListener("mouseout", onOut, { capture: true });
    window.removeEventListener("resize", onResize);
  };
}
