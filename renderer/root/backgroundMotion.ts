// Decides whether the decorative background may move: only while the window
// has the focus and is visible. A timer left running beside other work then
// costs next to nothing, since the stylesheet pauses the background's
// animations while the document element carries the paused mark.

export const backgroundMotionAttribute = "data-background-motion";

export type BackgroundMotion = "running" | "paused";

export function backgroundMotionFor(focused: boolean, visible: boolean): BackgroundMotion {
  return focused && visible ? "running" : "paused";
}

/**
 * Keeps the mark on the document element up to date from the window's own
 * focus and blur events and the document's visibility; returns the function
 * that stops watching and removes the mark.
 */
export function watchBackgroundMotion(win: Window = window): () => void {
  const doc = win.document;
  const root = doc.documentElement;
  let focused = doc.hasFocus();

  const update = () => {
    const visible = doc.visibilityState !== "hidden";
    root.setAttribute(backgroundMotionAttribute, backgroundMotionFor(focused, visible));
  };
  // Only the window's own events count: focus moving between the page's
  // elements does not leave the window.
  const fromElement = (event: Event) => event.target instanceof Node;
  const onFocus = (event: Event) => {
    if (fromElement(event)) return;
    focused = true;
    update();
  };
  const onBlur = (event: Event) => {
    if (fromElement(event)) return;
    focused = false;
    update();
  };

  win.addEventListener("focus", onFocus);
  win.addEventListener("blur", onBlur);
  doc.addEventListener("visibilitychange", update);
  update();

  return () => {
    win.removeEventListener("focus", onFocus);
    win.removeEventListener("blur", onBlur);
    doc.removeEventListener("visibilitychange", update);
    root.removeAttribute(backgroundMotionAttribute);
  };
}
