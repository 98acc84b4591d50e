// Focus that is asked for before the element can take it. The page starts
// hidden until its theme is applied, and a dialog that opens with the
// document (the offer to recover a timer) is drawn while it is still
// hidden: focus() then does nothing. The element is focused again at each
// frame while nothing else has taken the focus, for as long as the page
// takes to show.

const maxFrames = 600;

const focusIsNowhere = () =>
  document.activeElement === null || document.activeElement === document.body;

/**
 * How the focus is given: `focusVisible` asks the engine for a focus ring
 * or for none until a key is pressed, where it cannot tell by itself.
 */
export type ShownFocusOptions = FocusOptions & { focusVisible?: boolean };

/** Focuses `element` now or as soon as it can be; answers the cancel. */
export function focusWhenShown(
  element: HTMLElement | null | undefined,
  options?: ShownFocusOptions,
): () => void {
  if (!element) return () => {};
  element.focus(options);
  if (document.activeElement === element) return () => {};
  let frames = 0;
  let frame = requestAnimationFrame(function again() {
    if (!element.isConnected || !focusIsNowhere()) return;
    element.focus(options);
    frames += 1;
    if (focusIsNowhere() && frames < maxFrames) {
      frame = requestAnimationFrame(again);
    }
  });
  return () => cancelAnimationFrame(frame);
}
