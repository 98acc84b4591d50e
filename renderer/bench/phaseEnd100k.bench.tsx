// The page's part of a phase's end with 100,000 sessions: the engine ends a
// pomodoro, the data store records the session and saves it with the idle
// timer and the next phase's through the real storage bridge (each message
// laid out as the JSON text the host gets), the answers are taken in, and
// the timer view's daily goal, open meanwhile, draws the new figures. Side
// by side: the history sent as the change (a host that names its lists) and
// whole (the history put back each run, so no change reaches it: what every
// phase's end sent before changes); and the same for a session's note
// edited, as the calendar's session form saves it.
import { act, createElement } from "react";
import { bench, describe } from "vitest";
import { createRoot } from "react-dom/client";
import { useDataStore } from "../state/dataStore";
import { createTimerStore } from "../model/timer/timerStore";
import { DailyGoal } from "../views/timer/DailyGoal";
import { defaultStorageData } from "../model/defaults";
import { installBenchHost } from "./benchHost";
import { history, NOW, projects, tasks } from "./history";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const COUNT = 100_000;
const document = { ...defaultStorageData(), projects, tasks, sessions: history(COUNT) };
const host = installBenchHost(document);
await useDataStore.getState().loadData();
await useDataStore.getState().untilWhole();
if (useDataStore.getState().sessions.length !== COUNT)
  throw new Error("the history was not loaded");
const loadedSessions = useDataStore.getState().sessions;

let nowMs = NOW.getTime();
const timer = createTimerStore({
  data: useDataStore,
  setTitle: async () => null,
  notify: async () => undefined,
  playSound: () => undefined,
  now: () => nowMs,
  randomUUID: () => "6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b",
});

const view = window.document.createElement("div");
window.document.body.append(view);
const root = createRoot(view);
act(() => root.render(createElement(DailyGoal)));

const answered = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A pomodoro one second from its end, then the tick that ends it, its saves answered. */
async function endOfPhase(): Promise<void> {
  nowMs += 3_600_000;
  act(() => {
    timer.getState().recoverTimer({
      type: "pomodoro",
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 1499,
      targetDurationSec: 1500,
      projectId: projects[0].id,
      distractions: [],
      blockerWarnings: 0,
      presetId: "preset-classic",
      currentCycle: 1,
      note: "",
      lastHeartbeat: nowMs - 1000,
    });
    timer.getState().start();
  });
  await act(async () => {
    await answered();
  });
  host.takeBytes();
  nowMs += 1000;
  const start = performance.now();
  await act(async () => {
    timer.getState().tick();
    await answered();
  });
  ends.push(performance.now() - start);
  bytes.push(host.takeBytes());
}
const bytes: number[] = [];
// How long each end took, from the tick to the last answer taken in and the view drawn.
let ends: number[] = [];
const told = (way: string) => () => {
  const sorted = [...ends].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(
    `a phase's end, the history ${way}: median ${median.toFixed(1)} ms, longest ${sorted.at(-1)?.toFixed(1)} ms of ${sorted.length}; ${bytes.at(-1)} bytes sent`,
  );
  ends = [];
};

let edits = 0;
/** A note edited on a session deep in the history, its save answered. */
async function noteEdited(): Promise<void> {
  edits += 1;
  const chosen = loadedSessions[(edits * 7919) % COUNT];
  await act(async () => {
    await useDataStore.getState().updateSession(chosen.id, { note: `nota ${edits}` });
    await answered();
  });
}

describe(`a session edited, ${COUNT.toLocaleString("en")} sessions, the daily goal open`, () => {
  bench("the history sent as its change", noteEdited);
  bench("the history sent whole (as before changes)", async () => {
    useDataStore.setState({ sessions: loadedSessions });
    await noteEdited();
  });
});

describe(`a phase's end, ${COUNT.toLocaleString("en")} sessions, the daily goal open`, () => {
  bench("the history sent as its change (the ending tick alone is timed below)", endOfPhase, {
    teardown: told("as its change"),
  });
  bench(
    "the history sent whole (as before changes)",
    async () => {
      useDataStore.setState({ sessions: loadedSessions });
      await endOfPhase();
    },
    { teardown: told("whole") },
  );
});
