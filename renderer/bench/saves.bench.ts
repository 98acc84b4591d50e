// The page's cost of one save, from the store's action to the save's answer
// taken in, through the real storage bridge: the message is laid out as JSON
// text as it is on its way to the host, and the host's answer comes back as
// text. The heartbeat and a change of the settings or of a task send only
// their member, and a new session only its change, so they cost the same
// with an empty history and with 25,000 sessions; to a host that names no
// list (as before changes) a new session sends the history, whose size it
// follows.
import { bench, describe } from "vitest";
import { createDataStore } from "../model/dataStore";
import { defaultStorageData } from "../model/defaults";
import type { ActiveTimer } from "../model/types";
import { storageBridge } from "../host/bridges/storageBridge";
import { installBenchHost } from "./benchHost";
import { finishedSession, history, NOW, projects, tasks } from "./history";

const host = installBenchHost();

const timer = (lastHeartbeat: number): ActiveTimer => ({
  type: "pomodoro",
  status: "running",
  startedTimestamp: NOW.getTime(),
  accumulatedElapsedSec: 0,
  targetDurationSec: 1500,
  projectId: projects[0].id,
  taskId: tasks[0].id,
  distractions: [],
  blockerWarnings: 0,
  presetId: "preset-classic",
  currentCycle: 1,
  note: "",
  lastHeartbeat,
});

async function loadedStore(count: number) {
  const sessions = count === 0 ? [] : history(count);
  const data = JSON.parse(
    JSON.stringify({ ...defaultStorageData(), projects, tasks, sessions }),
  ) as never;
  const store = createDataStore({
    storage: {
      getStorageData: async () => ({
        success: true,
        data,
        revisions: host.load(),
      }),
      saveStorageData: (request) => storageBridge.saveStorageData(request),
    },
  });
  await store.getState().loadData();
  if (!store.getState().isDocumentLoaded) throw new Error("the document was not loaded");
  return store;
}

for (const count of [0, 25_000]) {
  const store = await loadedStore(count);
  const loadedSessions = store.getState().sessions;
  let step = 0;
  const label = `${count.toLocaleString("en")} sessions`;

  describe(`one save with ${label}`, () => {
    bench("heartbeat: the active timer alone", async () => {
      step += 1;
      await store.getState().saveActiveTimer(timer(NOW.getTime() + step * 5000));
    });

    bench("settings change", async () => {
      step += 1;
      await store.getState().updateSettings({ dailyGoalMin: 200 + (step % 50) });
    });

    bench("task change", async () => {
      step += 1;
      await store.getState().updateTask(tasks[1].id, { title: `Tarea ${step}` });
    });

    bench("new session: its change", async () => {
      // The history grows by one session a run: a few thousand at most.
      step += 1;
      await store.getState().addSession(finishedSession(step));
    });

    bench("new session, the history whole (as every one went before changes)", async () => {
      // The loaded list put back has no change from the one the host
      // holds, so the new list goes whole, and keeps its size.
      store.setState({ sessions: loadedSessions });
      step += 1;
      await store.getState().addSession(finishedSession(step));
    });
  });
}

// The bytes each kind of save lays out, printed once: the measure of what
// the page hands to the host.
for (const count of [0, 25_000]) {
  const store = await loadedStore(count);
  const bytesOf = async (save: () => Promise<unknown>) => {
    host.takeBytes();
    await save();
    return host.takeBytes();
  };
  const loadedSessions = store.getState().sessions;
  const figures = {
    heartbeat: await bytesOf(() => store.getState().saveActiveTimer(timer(NOW.getTime()))),
    settings: await bytesOf(() => store.getState().updateSettings({ dailyGoalMin: 90 })),
    task: await bytesOf(() => store.getState().updateTask(tasks[1].id, { title: "Otra" })),
    session: await bytesOf(() => store.getState().addSession(finishedSession(1))),
    sessionWhole: await bytesOf(() => {
      store.setState({ sessions: loadedSessions });
      return store.getState().addSession(finishedSession(2));
    }),
    ...(await (async () => {
      // A full disk: the session's change fails, and each heartbeat carries it again.
      host.failing = true;
      const failedSession = await bytesOf(() => store.getState().addSession(finishedSession(3)));
      const heartbeatOwingIt = await bytesOf(() =>
        store.getState().saveActiveTimer(timer(NOW.getTime() + 5000)),
      );
      host.failing = false;
      const storedAtLast = await bytesOf(() =>
        store.getState().saveActiveTimer(timer(NOW.getTime() + 10_000)),
      );
      return { failedSession, heartbeatOwingIt, storedAtLast };
    })()),
  };
  console.log(`bytes sent per save with ${count.toLocaleString("en")} sessions:`, figures);
}
