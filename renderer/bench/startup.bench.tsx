// The page's start-up from the moment the stored document reaches the data
// store to the timer view (the tab shown first) drawn with it: the store's
// load and the view's render on records just parsed, never read before, as
// they are at start-up. The view is mounted before the document arrives, as
// the page draws it hidden while it waits; that part costs the same at every
// size, and the row without sessions tells it apart.
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterAll, bench, describe, vi } from "vitest";
import { defaultStorageData } from "../model/defaults";
import type { StorageResponse } from "../model/types";
import { useDataStore } from "../state/dataStore";
import { TimerView } from "../views/timer/TimerView";
import { history, NOW, projects, tasks } from "./history";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The answers the store is given, each a document parsed from its text.
const answers: StorageResponse[] = [];

vi.mock("../host/bridges/storageBridge", () => {
  const answer = { success: true, isFallback: false, storagePath: "/datos" };
  return {
    storageBridge: {
      getStorageData: async () => answers.pop(),
      saveStorageData: async () => answer,
    },
  };
});

vi.useFakeTimers({ toFake: ["Date"] });
vi.setSystemTime(NOW);
afterAll(() => vi.useRealTimers());

const emptyStore = useDataStore.getState();

/** Mounts the timer view on an empty store, then lets the document in. */
async function startUp(): Promise<void> {
  useDataStore.setState(emptyStore, true);
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(createElement(TimerView)));
  await act(() => useDataStore.getState().loadData());
  if (!useDataStore.getState().isDocumentLoaded) throw new Error("the document was not loaded");
  act(() => root.unmount());
  host.remove();
}

function documentText(count: number): string {
  const sessions = count === 0 ? [] : history(count);
  return JSON.stringify({ ...defaultStorageData(), projects, tasks, sessions });
}

/** A bench of start-ups, each on a document of its own parsed beforehand. */
function startUpBench(count: number, iterations: number): void {
  let text = "";
  const warmupIterations = 1;
  bench(`${count.toLocaleString("en")} sessions`, startUp, {
    setup: () => {
      text ||= documentText(count);
      answers.length = 0;
      for (let made = 0; made < iterations + warmupIterations; made += 1) {
        answers.push({
          success: true,
          isFallback: false,
          storagePath: "/datos",
          data: JSON.parse(text),
        });
      }
    },
    teardown: () => {
      answers.length = 0;
    },
    iterations,
    time: 0,
    warmupIterations,
    warmupTime: 0,
  });
}

describe("start-up: the document in the store to the timer view drawn", () => {
  startUpBench(0, 20);
  startUpBench(25_000, 10);
  startUpBench(100_000, 5);
});
