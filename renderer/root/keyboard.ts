// The main window's keyboard shortcuts. Keys are matched by their physical
// code, so they sit in the same place on every layout; modifiers that a row
// does not name are not looked at, and Meta never stands in for Ctrl.
import type { TabId } from "./Sidebar";

export type KeyCommand =
  | { kind: "leaveFullscreen" }
  | { kind: "switchFullscreen" }
  | { kind: "playPause" }
  | { kind: "reset" }
  | { kind: "skip" }
  | { kind: "distraction" }
  | { kind: "miniMode" }
  | { kind: "tab"; tab: TabId };

export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

const tabKeys: Readonly<Record<string, TabId>> = {
  Digit1: "timer",
  // The tasks tab has no shortcut: Ctrl+2 is the calendar.
  Digit2: "calendar",
  Digit3: "stats",
  Digit4: "settings",
  Comma: "settings",
};

export interface KeyContext {
  fullscreen: boolean;
  /** The key lands where the user types. */
  inEditable: boolean;
  /** The key lands on a control that Space presses or opens (a button, a checkbox, a list). */
  onSpaceControl?: boolean;
}

/**
 * The command a key press asks for, or null. In an editable element only
 * the full-screen keys act, so typing is never disturbed; on a control that
 * Space operates, Space presses that control and leaves the timer alone.
 */
export function commandForKey(key: KeyPress, context: KeyContext): KeyCommand | null {
  if (key.code === "Escape" && context.fullscreen) return { kind: "leaveFullscreen" };
  if (key.code === "F11" || (key.code === "KeyF" && key.ctrlKey && key.shiftKey)) {
    return { kind: "switchFullscreen" };
  }
  if (context.inEditable) return null;
  switch (key.code) {
    case "Space":
      return context.onSpaceControl === true ? null : { kind: "playPause" };
    case "Escape":
      return { kind: "reset" };
    case "KeyD":
      return key.ctrlKey || key.altKey || key.metaKey ? null : { kind: "distraction" };
  }
  if (!key.ctrlKey) return null;
  if (key.code === "KeyN") return { kind: "skip" };
  if (key.code === "KeyM") return { kind: "miniMode" };
  const tab = tabKeys[key.code];
  return tab ? { kind: "tab", tab } : null;
}
