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

/**
 * The command a key press asks for, or null. In an editable element only
 * the full-screen keys act, so typing is never disturbed.
 */
export function commandForKey(
  key: KeyPress,
  context: { fullscreen: boolean; inEditable: boolean },
): KeyCommand | null {
  if (key.code === "Escape" && context.fullscreen) return { kind: "leaveFullscreen" };
  if (key.code === "F11" || (key.code === "KeyF" && key.ctrlKey && key.shiftKey)) {
    return { kind: "switchFullscreen" };
  }
  if (context.inEditable) return null;
  switch (key.code) {
    case "Space":
      return { kind: "playPause" };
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
