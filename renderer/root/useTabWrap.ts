import { useEffect } from "react";
import { isTabKey } from "../kit/tabKey";

const tabbableSelector = [
  "a[href]",
  "button:not([disabled])",
  'input:not([disabled]):not([type="hidden"])',
  "select:not([disabled])",
  "textarea:not([disabled])",
  '[tabindex]:not([tabindex="-1"])',
].join(",");

function tabbables(): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>(tabbableSelector)].filter(
    (element) => element.tabIndex >= 0 && element.getClientRects().length > 0,
  );
}

/**
 * Tab from the page's last stop goes round to its first, and Shift+Tab from
 * the first to the last. Left to itself the engine hands the focus to the
 * toolkit's side of the window there: one Tab stop with no ring anywhere,
 * before the focus comes back in. A dialog cycles Tab inside itself.
 */
export function useTabWrap(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isTabKey(event) || event.defaultPrevented) return;
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      const active = document.activeElement;
      if (active instanceof Element && active.closest('[aria-modal="true"]')) return;
      const stops = tabbables();
      if (stops.length === 0) return;
      const edge = event.shiftKey ? stops[0] : stops[stops.length - 1];
      const atEdge = active === edge || (event.shiftKey && active === document.body);
      if (!atEdge) return;
      event.preventDefault();
      (event.shiftKey ? stops[stops.length - 1] : stops[0]).focus();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
