// Where the page is drawn in software (no GPU: the host then turns WebKit's
// accelerated compositing off), every frame of the decorative motion is a
// full software repaint of blurred, window-sized layers: left to run at the
// display's rate the background alone keeps more than a core busy. There the
// stylesheet holds those animations still (the stepped mark on the document
// element) and this module moves them on in steps by the time that really
// passed, each share of them as often as its look needs. Each animation
// keeps its keyframes, easing and duration, so its path and pace are the
// same, only sampled less often.

import { backgroundMotionAttribute } from "./backgroundMotion";

export const softwareRenderingAttribute = "data-software-rendering";

/** The animations the stepped mark holds still (kept equal to motion.css). */
export const steppedAnimationTargets =
  ".mesh-background *, .nav-status .animate-pulse, .animate-pulse-glow";

/** A share of the held animations, how often it is moved on, and what runs after each of its steps. */
export interface SteppedMotion {
  targets: string;
  stepsPerSecond: number;
  afterStep?: () => void;
}

/**
 * The soft layers (the blobs) drift about five pixels a second under a blur
 * a hundred pixels wide, and each of their steps repaints the whole window:
 * a step every two seconds moves a blob's edge by a few levels of colour,
 * the same drift.
 */
export const softLayerTargets = ".mesh-blob";
export const softLayerStepsPerSecond = 0.5;

/**
 * The rest is small and moves faster: a bubble rises tens of pixels a second,
 * the status dot and the goal badge pulse in two and three seconds. Each step
 * repaints only their own places.
 */
export const smallLayerTargets = `:is(${steppedAnimationTargets}):not(${softLayerTargets})`;
export const backgroundStepsPerSecond = 3;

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

function heldAnimations(doc: Document, targets: string): SteppedAnimation[] {
  if (typeof doc.getAnimations !== "function") return [];
  return doc.getAnimations().filter((animation) => {
    const target = (animation.effect as KeyframeEffect | null)?.target;
    return target instanceof Element && target.matches(targets);
  });
}

/**
 * Marks the document element so the stylesheet holds the decorative
 * animations, and moves each share of them on at its own rate while the
 * background may move (the motion mark says "running"); while it may not,
 * nothing wakes up and that time is skipped, as with a pause. Returns the
 * function that stops and lets the animations run freely again.
 */
export function stepBackgroundMotion(
  win: Window = window,
  motions: readonly SteppedMotion[] = [
    { targets: steppedAnimationTargets, stepsPerSecond: backgroundStepsPerSecond },
  ],
): () => void {
  const root = win.document.documentElement;
  const steppers = motions.map((motion) => {
    let timer: number | undefined;
    let last = 0;
    const step = () => {
      const now = win.performance.now();
      advanceAnimations(heldAnimations(win.document, motion.targets), now - last);
      last = now;
      motion.afterStep?.();
    };
    return {
      follow(moving: boolean) {
        if (moving && timer === undefined) {
          last = win.performance.now();
          timer = win.setInterval(step, 1000 / motion.stepsPerSecond);
        } else if (!moving && timer !== undefined) {
          step();
          win.clearInterval(timer);
          timer = undefined;
        }
      },
      stop() {
        if (timer !== undefined) win.clearInterval(timer);
        timer = undefined;
      },
    };
  });
  const follow = () => {
    const moving = root.getAttribute(backgroundMotionAttribute) === "running";
    for (const stepper of steppers) stepper.follow(moving);
  };

  root.setAttribute(softwareRenderingAttribute, "");
  const observer = new MutationObserver(follow);
  observer.observe(root, { attributes: true, attributeFilter: [backgroundMotionAttribute] });
  follow();
  return () => {
    observer.disconnect();
    for (const stepper of steppers) stepper.stop();
    root.removeAttribute(softwareRenderingAttribute);
  };
}
