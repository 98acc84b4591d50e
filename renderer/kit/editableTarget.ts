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

// Roles whose element a press of Space operates, as a button does.
const spaceOperatedRoles = new Set([
  "button",
  "link",
  "checkbox",
  "radio",
  "switch",
  "tab",
  "menuitem",
  "menuitemcheckbox",
  "menuitemradio",
  "option",
  "listbox",
  "combobox",
  "treeitem",
]);

/**
 * Whether Space pressed here presses the focused control (a button, toggle,
 * checkbox or link) or opens it (a list), as everywhere on the desktop; the
 * page's own use of Space must then stand aside. Form fields count too.
 */
export function isSpaceOperatedTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (isEditableTarget(target)) return true;
  if (["BUTTON", "SUMMARY"].includes(target.tagName)) return true;
  if (target.tagName === "A" && target.hasAttribute("href")) return true;
  const role = target.getAttribute("role");
  return role !== null && spaceOperatedRoles.has(role.trim().toLowerCase());
}
