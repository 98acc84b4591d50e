// One tick of the timer engine with a large history in the data store. The
// tick runs four times a second for hours, so it must cost next to nothing
// and never walk the record lists.
import { bench, describe } from "vitest";
import { createPageDataStore } from "../state/dataStore";
import { defaultStorageData } from "../model/defaults";
import type { Session, StorageResponse } from "../model/types";
import { createTimerStore } from "../model/timer/timerStore";

const SESSION_COUNT = 10_000;
const START_MS = Date.UTC(2026, 11, 15, 9, 0, 0);

function history(): Session[] {
  return Array.from({ length: SESSION_COUNT }, (_, index) => {
    const endedAt = START_MS - index * 30 * 60_000;
    return {
      id: `sess_${endedAt}_${index.toString(36)}`,
      projectId: "proj-deepwork",
      startedAt: new Date(endedAt - 1_500_000).toISOString(),
      endedAt: new Date(endedAt).toISOString(),
      durationSec: 1500,
      type: "pomodoro",
      note: `sesión ${index}`,
      distractions: [{ at: new Date(endedAt - 600_000).toISOString(), category: "móvil" }],
      blockerWarnings: 0,
    };
  });
}

async function setUp() {
  const document = { ...defaultStorageData(), sessions: history() };
  const answer: StorageResponse = { success: true, isFallback: false, storagePath: "/datos" };
  const data = createPageDataStore({
    storage: {
      getStorageData: async () => ({ ...answer, data: document }),
      saveStorageData: async () => answer,
    },
  });
  await data.getState().loadData();
  let nowMs = START_MS;
  const timer = createTimerStore({
    data,
    setTitle: async () => null,
    notify: async () => undefined,
    playSound: () => undefined,
    now: () => nowMs,
    randomUUID: () => "6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b",
  });
  return {
    data,
    timer,
    setNow: (ms: number) => {
      nowMs = ms;
    },
  };
}

const page = await setUp();
page.timer.getState().start();
let step = 0;

const ending = await setUp();
const storedHistory = ending.data.getState().sessions;
let endAt = START_MS;

describe(`timer with ${SESSION_COUNT} sessions stored`, () => {
  bench("tick of a running pomodoro (250 ms steps, a heartbeat every 20th)", () => {
    // Elapsed time runs from 0 to 1000 s and starts over, so the phase never
    // ends and every twentieth tick stores a heartbeat.
    step = (step + 1) % 4000;
    page.setNow(START_MS + step * 250);
    page.timer.getState().tick();
  });

  bench("end of a pomodoro: tone, notification, session, next phase", () => {
    // The phase is one second from its end; the history is put back each
    // time so it stays at the same size.
    ending.data.setState({ sessions: storedHistory });
    endAt += 3_600_000;
    ending.setNow(endAt - 1000);
    ending.timer.getState().recoverTimer({
      type: "pomodoro",
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 1499,
      targetDurationSec: 1500,
      projectId: "proj-deepwork",
      distractions: [],
      blockerWarnings: 0,
      presetId: "preset-classic",
      currentCycle: 1,
      note: "",
      lastHeartbeat: endAt - 1000,
    });
    ending.timer.getState().start();
    ending.setNow(endAt);
    ending.timer.getState().tick();
  });
});
