// Where the keyboard focus goes when the control that held it is gone: the
// first control of the open dialog, else the page's main region's landing
// control, else the navigation's current tab. Never nowhere: with the focus on the body,
// the next Return or Space does nothing and a screen reader says nothing.

export const focusableSelector =
  'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])';

/** Whether the element is drawn and may take the focus now. */
export function canTakeFocus(element: Element): boolean {
  if (!(element instanceof HTMLElement) || !element.isConnected) return false;
  if (element.closest("[inert]")) return false;
  if ((element as HTMLButtonElement).disabled === true) return false;
  // Engines without checkVisibility (the test DOM) draw nothing to ask.
  return typeof element.checkVisibility !== "function" || element.checkVisibility();
}

/** The first control in `region` that can take the focus, or null. */
export function firstControlIn(region: Element | null): HTMLElement | null {
  if (!region) return null;
  for (const candidate of region.querySelectorAll<HTMLElement>(focusableSelector)) {
    if (canTakeFocus(candidate)) return candidate;
  }
  return null;
}

/**
 * Marks the control a region's focus lands on when the focus comes into it
 * from nowhere (a view switched in, a reload, a dialog gone): the timer's
 * start and pause, which Space then presses. The first control would be the
 * timer's current mode, whose press throws the running phase away.
 */
export const focusLandingAttribute = "data-focus-landing";

/** The region's marked landing control when it can take the focus, else its first control. */
export function landingControlIn(region: Element | null): HTMLElement | null {
  const marked = region?.querySelector<HTMLElement>(`[${focusLandingAttribute}]`);
  return marked && canTakeFocus(marked) ? marked : firstControlIn(region);
}

/** True when no element of the page holds the focus. */
export function focusIsNowhere(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}

/** Puts the focus on the sensible first control; answers whether one took it. */
export function landFocus(): boolean {
  const dialogs = document.querySelectorAll('[aria-modal="true"]');
  const nav = document.querySelector("nav");
  const targets = [
    dialogs.length > 0 ? firstControlIn(dialogs[dialogs.length - 1]) : null,
    landingControlIn(document.querySelector("main")),
    nav?.querySelector<HTMLElement>('[aria-current="page"]') ?? null,
    firstControlIn(nav),
  ];
  for (const target of targets) {
    if (!target || !canTakeFocus(target)) continue;
    target.focus();
    if (document.activeElement === target) return true;
  }
  return false;
}

/** What a control is known by when it is drawn anew: its kind and its name. */
export interface FocusMark {
  tag: string;
  name: string;
}

function nameOf(element: Element): string {
  return (
    element.getAttribute("aria-label") ??
    element.getAttribute("title") ??
    element.textContent ??
    ""
  ).trim();
}

export function markOf(element: Element | null): FocusMark | null {
  if (!element || element === document.body) return null;
  const name = nameOf(element);
  return name === "" ? null : { tag: element.tagName, name };
}

/** The control drawn now that bears `mark`, or null. */
export function findMarked(mark: FocusMark): HTMLElement | null {
  for (const candidate of document.querySelectorAll<HTMLElement>(mark.tag)) {
    if (nameOf(candidate) === mark.name && canTakeFocus(candidate)) return candidate;
  }
  return null;
}

/**
 * Focuses what `find` gives as soon as it is drawn (a record just made is
 * drawn in the render after its action), looked for at each frame for about
 * a second; nothing is done once something else has taken the focus.
 * Answers the cancel.
 */
export function focusWhenFound(find: () => HTMLElement | null, maxFrames = 60): () => void {
  const start = document.activeElement;
  let frames = 0;
  let frame = 0;
  const attempt = () => {
    const moved = document.activeElement !== start && !focusIsNowhere();
    if (moved) return;
    const target = find();
    if (target && canTakeFocus(target)) {
      target.focus();
      return;
    }
    frames += 1;
    if (frames < maxFrames) frame = requestAnimationFrame(attempt);
  };
  attempt();
  return () => cancelAnimationFrame(frame);
}
