// Whether the user last worked with the keys or the pointer, told across the
// program's two windows (one page, one origin, one storage). The mini window
// is opened from the main one: the engine rings a control focused from a
// script only after a key in that same page, so the mini window asks here
// whether its first focus should show a ring.

const storageKey = "quillmet.lastInput";

type InputKind = "keyboard" | "pointer";

const modifierKeys = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph"]);

function remember(kind: InputKind) {
  try {
    // Compared with what is stored, not with what this window last wrote:
    // the other window may have written since.
    if (window.localStorage.getItem(storageKey) !== kind) {
      window.localStorage.setItem(storageKey, kind);
    }
  } catch {
    // Only whether a ring shows depends on it.
  }
}

/** Starts telling both windows the kind of the user's inputs here; answers the stop. */
export function rememberLastInput(): () => void {
  // A modifier alone is part of a click as often as of a key.
  const onKey = (event: KeyboardEvent) => {
    if (!modifierKeys.has(event.key)) remember("keyboard");
  };
  const onPointer = () => remember("pointer");
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("pointerdown", onPointer, true);
  return () => {
    window.removeEventListener("keydown", onKey, true);
    window.removeEventListener("pointerdown", onPointer, true);
  };
}

/** Whether the user's last input, in either window, was a key. */
export function lastInputWasKeyboard(): boolean {
  try {
    return window.localStorage.getItem(storageKey) === "keyboard";
  } catch {
    return false;
  }
}
