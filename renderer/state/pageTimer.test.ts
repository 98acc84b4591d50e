// The engine against the real data store and bridges, with the host faked:
// what reaches `save_storage_data`, `set_window_title` and the notifications.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { systemBridge } from "../host/bridges/systemBridge";
import { windowBridge } from "../host/bridges/windowBridge";
import { createPageDataStore } from "./dataStore";
import { installFakeHost, type FakeHost } from "../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../test/fakeStorage";
import { createTimerStore } from "../model/timer/timerStore";

const START_MS = Date.UTC(2026, 11, 15, 9, 0, 0);
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let host: FakeHost;
let storage: FakeStorage;

beforeEach(() => {
  host = installFakeHost();
  storage = installFakeStorage(host);
  host.handle("set_window_title", () => null);
  host.handle("notification:is_permission_granted", () => true);
  host.handle("notification:notify", () => null);
});
afterEach(() => host.uninstall());

async function pageTimer(settings: Record<string, unknown> = {}) {
  let nowMs = START_MS;
  const data = createPageDataStore({ now: () => nowMs });
  await data.getState().loadData();
  await data.getState().updateSettings(settings);
  const tones: string[] = [];
  const timer = createTimerStore({
    data,
    setTitle: windowBridge.setTitle,
    notify: systemBridge.notify,
    playSound: (tone) => tones.push(tone),
    now: () => nowMs,
    randomUUID: () => "6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b",
  });
  const run = (ms: number, stepMs = 250) => {
    const end = nowMs + ms;
    while (nowMs < end) {
      nowMs += stepMs;
      timer.getState().tick();
    }
  };
  return { data, timer, tones, run };
}

describe("the timer on the page", () => {
  it("saves only the active timer while a phase runs and hands the title over to count", async () => {
    const { timer, run } = await pageTimer();
    const before = storage.saves().length;
    timer.getState().start();
    run(12_000);
    await flush();
    const saves = storage.saves().slice(before);
    expect(saves).toHaveLength(3);
    expect(saves.every((save) => Object.keys(save).join() === "activeTimer")).toBe(true);
    expect(storage.document().activeTimer).toMatchObject({
      status: "running",
      startedTimestamp: START_MS,
      blockerSessionKey: "6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b",
      lastHeartbeat: START_MS + 10_000,
    });
    // The running title went over once, for the host to count on.
    expect(host.callsOf("set_window_title")).toEqual([
      {
        title: "25:00 - Deep Work | Quillmet",
        clock: {
          before: "",
          after: " - Deep Work | Quillmet",
          startedAt: START_MS,
          elapsedBefore: 0,
          target: 1500,
        },
      },
    ]);
    timer.getState().pause();
    await flush();
    expect(host.callsOf("set_window_title").at(-1)).toEqual({
      title: "⏸ 24:48 - Deep Work | Quillmet",
    });
  });

  it("records a finished pomodoro in a save that already holds no active timer", async () => {
    const { data, timer, tones, run } = await pageTimer({ autoStartBreaks: true });
    timer.getState().setNote("capítulo 3");
    timer.getState().start();
    run(25 * 60_000 - 1_000);
    await flush();
    const before = storage.saves().length;
    run(1_000);
    await flush();

    const saves = storage.saves().slice(before);
    // The idle timer and the break's start wait for the session's save and
    // go as one: sent alone before its answer, a timer could be stored
    // ahead of a session whose save then fails.
    expect(saves.map((save) => Object.keys(save).sort().join())).toEqual([
      "activeTimer",
      "activeTimer,sessions",
      "activeTimer",
    ]);
    expect(saves[1].activeTimer).toBeNull();
    expect(saves[2].activeTimer).toMatchObject({ type: "shortBreak", status: "running" });

    const [session] = storage.document().sessions as Record<string, unknown>[];
    expect(session).toMatchObject({
      type: "pomodoro",
      durationSec: 1500,
      note: "capítulo 3",
      startedAt: "2026-12-15T09:00:00.000Z",
      endedAt: "2026-12-15T09:25:00.000Z",
      projectId: "proj-deepwork",
      blockerWarnings: 0,
      distractions: [],
    });
    expect(session.id).toMatch(/^sess_\d+_[0-9a-z]{1,5}$/);
    expect(data.getState().pendingRatingSessionId).toBe(session.id);
    expect(tones).toEqual(["bell"]);
    expect(host.callsOf("notification:notify")).toEqual([
      {
        title: "¡Sesión de Enfoque Completada!",
        body: "Gran trabajo. Tómate un respiro para despejar tu mente.",
        silent: true,
      },
    ]);
  });

  it("keeps ticking when the host refuses the saves", async () => {
    const { data, timer, run } = await pageTimer();
    storage.refuseCalls("Command save_storage_data not allowed by ACL");
    timer.getState().start();
    run(25 * 60_000);
    await flush();
    expect(timer.getState()).toMatchObject({ type: "shortBreak", status: "idle" });
    expect(data.getState().sessions).toHaveLength(1);
    expect(data.getState().error).toBe("Command save_storage_data not allowed by ACL");
  });
});
