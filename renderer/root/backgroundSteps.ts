// Where the page is drawn in software (no GPU: the host then turns WebKit's
// accelerated compositing off), every frame of the decorative motion is a
// full software repaint of blurred, window-sized layers: left to run at the
// display's rate the background alone keeps more than a core busy. There the
// stylesheet holds those animations still (the stepped mark on the document
// element) and this module moves them on a few times a second by the time
// that really passed. Each animation keeps its keyframes, easing and
// duration, so its path and pace are the same, only sampled less often: the
// drift is slow and heavily blurred, a step is a pixel or two.

import { backgroundMotionAttribute } from "./backgroundMotion";

export const softwareRenderingAttribute = "data-software-rendering";

/** How often the held animations are moved on. */
export const backgroundStepsPerSecond = 3;

/** The animations the stepped mark holds still (kept equal to motion.css). */
export const steppedAnimationTargets =
  ".mesh-background *, .nav-status .animate-pulse, .animate-pulse-glow";

export interface SteppedAnimation {
  currentTime: CSSNumberish | null;
}

/** Moves each animation on by `elapsedMs`, from where it is now. */
export function advanceAnimations(animations: Iterable<SteppedAnimation>, elapsedMs: number): void {
  if (!(elapsedMs > 0)) return;
  for (const animation of animations) {
    const current = animation.currentTime;
    if (typeof current !== "number") continue;
    animation.currentTime = current + elapsedMs;
  }
}

function heldAnimations(doc: Document): SteppedAnimation[] {
  if (typeof doc.getAnimations !== "function") return [];
  return doc.getAnimations().filter((animation) => {
    const target = (animation.effect as KeyframeEffect | null)?.target;
    return target instanceof Element && target.matches(steppedAnimationTargets);
  });
}

/**
 * Marks the document element so the stylesheet holds the decorative
 * animations, and moves them on a few times a second while the background
 * may move (the motion mark says "running"); while it may not, nothing wakes
 * up and that time is skipped, as with a pause. `afterStep` runs after each
 * step (the canvas draws the moved layers then). Returns the function that
 * stops and lets the animations run freely again.
 */
export function stepBackgroundMotion(
  win: Window = window,
  stepsPerSecond = backgroundStepsPerSecond,
  afterStep: () => void = () => undefined,
): () => void {
  const root = win.document.documentElement;
  let timer: number | undefined;
  let last = 0;

  const step = () => {
    const now = win.performance.now();
    advanceAnimations(heldAnimations(win.document), now - last);
    last = now;
    afterStep();
  };
  const follow = () => {
    const moving = root.getAttribute(backgroundMotionAttribute) === "running";
    if (moving && timer === undefined) {
      last = win.performance.now();
      timer = win.setInterval(step, 1000 / stepsPerSecond);
    } else if (!moving && timer !== undefined) {
      step();
      win.clearInterval(timer);
      timer = undefined;
    }
  };

  root.setAttribute(softwareRenderingAttribute, "");
  const observer = new MutationObserver(follow);
  observer.observe(root, { attributes: true, attributeFilter: [backgroundMotionAttribute] });
  follow();
  return () => {
    observer.disconnect();
    if (timer !== undefined) win.clearInterval(timer);
    root.removeAttribute(softwareRenderingAttribute);
  };
}
