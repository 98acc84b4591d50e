// The statistics view drawn from a whole history, charts included, as the
// user meets it: opening the tab, and switching the period while it is open.
// Opening with records already read (the timer view and the calendar read
// them first) is the usual case; records never seen before cost their first
// reading of the times on top.
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, bench, describe } from "vitest";
import { useDataStore } from "../state/dataStore";
import { StatsView } from "../views/statistics/StatsView";
import type { Session } from "../model/types";
import { giveChartsASize } from "../test/chartSize";
import { finishedSession, history, NOW, projects, tasks } from "./history";

// Without this React warns on every update made outside a test's act().
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const restoreCharts = giveChartsASize(1000, 256);
const realNow = Date.now;
Date.now = () => NOW.getTime();

interface OpenView {
  root: Root;
  host: HTMLElement;
}

function openView(sessions: Session[]): OpenView {
  useDataStore.setState({ sessions, projects, tasks });
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(createElement(StatsView)));
  return { root, host };
}

function closeView({ root, host }: OpenView): void {
  act(() => root.unmount());
  host.remove();
}

function clickPeriod(host: HTMLElement, label: string): void {
  const button = [...host.querySelectorAll("button")].find((item) => item.textContent === label);
  act(() => button?.click());
}

afterAll(() => {
  restoreCharts();
  Date.now = realNow;
});

for (const count of [10_000, 100_000]) {
  const sessions = history(count);
  describe(`statistics view, ${count.toLocaleString("en")} sessions`, () => {
    // Read the records once, as the rest of the page does before this tab opens.
    closeView(openView(sessions));

    bench("opening the view", () => {
      closeView(openView(sessions));
    });

    // A view kept open through one bench's runs, and closed after them so
    // that it does not draw again when a later bench changes the store.
    let open: OpenView | null = null;
    let current = sessions;
    const whileOpen = {
      setup: () => {
        current = sessions;
        open = openView(sessions);
      },
      teardown: () => {
        if (open) closeView(open);
        open = null;
      },
    };

    let year = false;
    bench(
      "switching between month and year",
      () => {
        year = !year;
        clickPeriod(open!.host, year ? "Año" : "Mes");
      },
      whileOpen,
    );

    // The store puts each finished session at the head of a new list.
    bench(
      "a new session while the view is open",
      () => {
        current = [finishedSession(current.length), ...current];
        act(() => useDataStore.setState({ sessions: current }));
      },
      whileOpen,
    );

    bench(
      "opening the view, records never seen",
      () => {
        closeView(openView(sessions.map((session) => ({ ...session }))));
      },
      { iterations: 3, time: 0 },
    );
  });
}
