// Whether a key press lands where the user types: the page's shortcuts and
// the views' own keys leave those presses alone.

/** Content-editable elements and form fields take the keys for typing. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (["INPUT", "SELECT", "TEXTAREA"].includes(target.tagName)) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  // The engine's own answer above; this covers engines without it.
  const editableHost = target.closest("[contenteditable]");
  return editableHost !== null && editableHost.getAttribute("contenteditable") !== "false";
}
