import { act } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { ActiveTimer } from "../model/types";
import { endPage, startPage, type Page } from "./rootTestKit";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const timer: ActiveTimer = {
  type: "pomodoro",
  status: "running",
  startedTimestamp: 1_700_000_000_000,
  accumulatedElapsedSec: 0,
  targetDurationSec: 1500,
  projectId: "proj-deepwork",
  distractions: [],
  blockerWarnings: 0,
  presetId: "preset-classic",
  currentCycle: 1,
  note: "",
  lastHeartbeat: 1_700_000_060_000,
};

describe("a save held back when the page goes", () => {
  it.each([
    ["the host says the program ends", (target: Page) => target.host.deliver("app:ending")],
    ["the page reloads", () => window.dispatchEvent(new Event("pagehide"))],
  ])("goes out at once when %s", async (_label, goes) => {
    page = await startPage();
    const started = page;
    // The disk is slow: no save is answered.
    started.host.handle("save_storage_data", () => new Promise(() => undefined));
    const saves = () => started.host.callsOf("save_storage_data");
    const before = saves().length;
    const { addSession, saveActiveTimer } = started.useDataStore.getState();
    void addSession({
      projectId: "proj-deepwork",
      startedAt: "2026-12-14T09:00:00.000Z",
      endedAt: "2026-12-14T09:25:00.000Z",
      durationSec: 1500,
      type: "pomodoro",
    });
    void saveActiveTimer(timer);
    await started.flush();
    // The timer's save waits for the session's answer, which never comes.
    expect(saves()).toHaveLength(before + 1);
    act(() => goes(started));
    expect(saves()).toHaveLength(before + 2);
    const sent = saves()[before + 1] as { data: Record<string, unknown>; changes?: unknown };
    expect(sent.data.activeTimer).toEqual(timer);
    // With the session it rests on, so both are stored or neither is.
    expect(sent.changes ?? sent.data).toHaveProperty("sessions");
  });
});
