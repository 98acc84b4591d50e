// Fakes for the timer engine's collaborators: a data store that records every
// write in order, a settable clock, and recorders for the title, the
// notifications and the tones.
import { builtInPresets, builtInProjects, defaultSettings } from "../defaults";
import type { ActiveTimer, NewSession, Preset, Project, Session, Settings, Task } from "../types";
import type { TimerDataState, TimerDeps } from "./deps";
import { createTimerStore } from "./timerStore";
import { formatClock, type TitleClock } from "./title";

export type DataWrite =
  | { kind: "activeTimer"; timer: ActiveTimer | null }
  | { kind: "session"; session: NewSession; activeTimer: ActiveTimer | null }
  | { kind: "task"; taskId: string; changes: Partial<Task> };

export interface FakeDataState extends TimerDataState {
  sessions: Session[];
  activeTimer: ActiveTimer | null;
  pendingRatingSessionId: string | null;
}

export interface FakeDataOptions {
  projects?: Project[];
  tasks?: Task[];
  presets?: Preset[];
  settings?: Partial<Settings>;
}

export function createFakeData(options: FakeDataOptions = {}) {
  const writes: DataWrite[] = [];
  let sessionCount = 0;
  const state: FakeDataState = {
    projects: options.projects ?? builtInProjects(),
    tasks: options.tasks ?? [],
    presets: options.presets ?? builtInPresets(),
    settings: { ...defaultSettings(), ...options.settings },
    sessions: [],
    activeTimer: null,
    pendingRatingSessionId: null,
    async saveActiveTimer(timer) {
      state.activeTimer = timer;
      writes.push({ kind: "activeTimer", timer: structuredClone(timer) });
    },
    async addSession(session) {
      // The whole save carries the in-memory active timer as it is at the call.
      writes.push({
        kind: "session",
        session: structuredClone(session),
        activeTimer: structuredClone(state.activeTimer),
      });
      const saved: Session = { ...session, id: `sess_${++sessionCount}` };
      state.sessions = [saved, ...state.sessions];
      await Promise.resolve();
      return saved;
    },
    setPendingRatingSession(sessionId) {
      state.pendingRatingSessionId = sessionId;
    },
    async updateTask(taskId, changes) {
      writes.push({ kind: "task", taskId, changes: structuredClone(changes) });
      state.tasks = state.tasks.map((task) =>
        task.id === taskId ? { ...task, ...changes } : task,
      );
    },
  };
  return {
    state,
    writes,
    getState: () => state,
    setState(partial: { activeTimer: ActiveTimer | null }) {
      Object.assign(state, partial);
    },
    /** Stored active timers, oldest first. */
    timerWrites: () =>
      writes.flatMap((write) => (write.kind === "activeTimer" ? [write.timer] : [])),
    sessionWrites: () =>
      writes.flatMap((write) => (write.kind === "session" ? [write.session] : [])),
  };
}

export type FakeData = ReturnType<typeof createFakeData>;

/** 2026-01-05 09:00:00 UTC, a Monday. */
export const START_MS = Date.UTC(2026, 0, 5, 9, 0, 0);

export function createTimerHarness(options: FakeDataOptions = {}) {
  const data = createFakeData(options);
  let nowMs = START_MS;
  let uuidCount = 0;
  const titles: string[] = [];
  // The counting form handed over with the last title, as the host keeps it.
  let clock: TitleClock | undefined;
  const notifications: { title: string; body: string }[] = [];
  const tones: { tone: string; volume: number }[] = [];
  const deps: TimerDeps = {
    data,
    setTitle: async (title, counting) => {
      titles.push(title);
      clock = counting;
      return null;
    },
    notify: async (title, body) => {
      notifications.push({ title, body });
    },
    playSound: (tone, volume) => {
      tones.push({ tone, volume });
    },
    now: () => nowMs,
    randomUUID: () => `00000000-0000-4000-8000-${String(++uuidCount).padStart(12, "0")}`,
  };
  const store = createTimerStore(deps);
  return {
    store,
    data,
    deps,
    titles,
    notifications,
    tones,
    now: () => nowMs,
    setNow(ms: number) {
      nowMs = ms;
    },
    /** Moves the clock on without ticking, as a sleeping machine does. */
    advance(ms: number) {
      nowMs += ms;
    },
    /** Moves the clock on, ticking every `stepMs` as the page does. */
    run(ms: number, stepMs = 250) {
      const end = nowMs + ms;
      while (nowMs < end) {
        nowMs = Math.min(end, nowMs + stepMs);
        store.getState().tick();
      }
    },
    /** The title the window shows now: the host counts a running one on. */
    lastTitle: () => (clock ? countedTitle(clock, nowMs) : titles[titles.length - 1]),
    /** The counting form of the last title, if it had one. */
    titleClock: () => clock,
  };
}

/** What the host shows for a counting title at `nowMs`, read as it reads it. */
export function countedTitle(clock: TitleClock, nowMs: number): string {
  const stretch = Math.max(0, Math.floor((nowMs - clock.startedAt) / 1000));
  const elapsed = clock.elapsedBefore + stretch;
  const shown = clock.target === null ? elapsed : Math.max(0, clock.target - elapsed);
  return `${clock.before}${formatClock(shown)}${clock.after}`;
}

/** Lets the promises of saves and their follow-ups settle. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 5; round += 1) await Promise.resolve();
}
