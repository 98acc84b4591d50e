// What the timer engine needs from the rest of the page. The real modules are
// wired in state/useTimerStore.ts; tests hand in fakes.
import type { ActiveTimer, NewSession, Preset, Project, Session, Settings, Task } from "../types";
import type { TitleClock } from "./title";

/** The part of the data store's state and actions that the engine reads and calls. */
export interface TimerDataState {
  projects: Project[];
  tasks: Task[];
  presets: Preset[];
  settings: Settings;
  saveActiveTimer(timer: ActiveTimer | null): Promise<unknown>;
  /** Resolves to the stored session, or null when the data store refused the change. */
  addSession(session: NewSession): Promise<Session | null>;
  setPendingRatingSession(sessionId: string | null): void;
  updateTask(taskId: string, changes: Partial<Task>): Promise<unknown>;
  /**
   * False while the stored document is still being read. A phase started
   * then would be stored before the document arrives, and be offered back
   * as one interrupted by a crash; absent where there is nothing to read.
   */
  isLoaded?: boolean;
}

export interface TimerDataStore {
  getState(): TimerDataState;
  /** Used only to clear the in-memory active timer before a whole save. */
  setState(partial: { activeTimer: ActiveTimer | null }): void;
}

export interface TimerDeps {
  data: TimerDataStore;
  /** `windowBridge.setTitle`: the title now and, while it counts by itself, its clock. */
  setTitle(title: string, clock?: TitleClock): Promise<unknown>;
  /** `systemBridge.notify`. */
  notify(title: string, body: string): Promise<unknown>;
  playSound(tone: string, volume: number): void;
  /** Milliseconds since the Unix epoch. */
  now(): number;
  /** A version-4 UUID in its 36-character form. */
  randomUUID(): string;
}
