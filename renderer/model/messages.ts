// Payloads that cross the bridges: the events between the two windows, the
// blocker-monitor switch and the result of a global-shortcut registration.

export type MiniActionType = "toggle" | "skip" | "distraction";

/** What the mini window asks the main window's timer to do. */
export interface MiniAction {
  type: MiniActionType;
  /** Only for "distraction": the category to record. */
  category?: string;
}

/** The main window's timer as the mini window draws it. */
export interface MiniSnapshot {
  type: string;
  status: string;
  elapsedSec: number;
  remainingSec: number;
  targetDurationSec: number;
  progress: number;
  projectName: string;
  projectColor: string;
  distractionCount: number;
  theme: string;
  colorTheme: string;
  mode: "light" | "dark";
  /** Milliseconds since the Unix epoch when the snapshot was built. */
  updatedAt: number;
}

/** The argument of `sync_blocker_monitor`. */
export interface BlockerWarningPayload {
  active: boolean;
  sessionKey: string | null;
  processNames: string[];
}

export type OperationResult = { success: true } | { success: false; error: string };

/** The system's light or dark setting, as the shell reports it. */
export type SystemTheme = "dark" | "light";

/** A shortcut key event as the shell's global-shortcut module sends it. */
export interface GlobalShortcutEvent {
  shortcut: string;
  state: "Pressed" | "Released";
}

/** The window's resize event; sizes in physical pixels. */
export interface WindowResized {
  width: number;
  height: number;
}
