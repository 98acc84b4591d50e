// Keeps the keyboard focus inside a modal dialog: Tab from its last control
// goes to its first, Shift+Tab from its first to its last.
const focusableSelector =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** Moves the focus for a Tab press at the dialog's edge; answers whether it did. */
export function focusTrapKey(event: KeyboardEvent, dialog: HTMLElement): boolean {
  if (event.key !== "Tab") return false;
  const focusable = Array.from(dialog.querySelectorAll<HTMLElement>(focusableSelector));
  if (focusable.length === 0) {
    dialog.focus();
    return true;
  }
  const first = focusable[0];
  const last = focusable[focusable.length - 1];
  const active = document.activeElement;
  if (event.shiftKey && (active === first || active === dialog)) {
    last.focus();
    return true;
  }
  if (!event.shiftKey && active === last) {
    first.focus();
    return true;
  }
  return false;
}
