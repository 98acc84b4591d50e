import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ActiveTimer } from "../model/types";
import { endPage, preparePage, START_MS, type Page } from "./rootTestKit";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

async function publisherIn(label = "main") {
  page = await preparePage({ label });
  await page.useDataStore.getState().loadData();
  const { useMiniSnapshotPublisher } = await import("./useMiniSnapshotPublisher");
  const hook = renderHook(() => useMiniSnapshotPublisher());
  await page.flush();
  return { page, hook };
}

const snapshots = (target: Page) =>
  target.host
    .callsOf("event:emit_to")
    .filter((args) => args.event === "quillmet:mini-snapshot")
    .map((args) => {
      expect(args.target).toBe("mini");
      return args.payload as Record<string, unknown>;
    });

describe("publishing the timer to the mini window", () => {
  it("publishes at mount, after every store change and on every request", async () => {
    const { page } = await publisherIn();
    expect(snapshots(page)).toEqual([
      {
        type: "pomodoro",
        status: "idle",
        elapsedSec: 0,
        remainingSec: 1500,
        targetDurationSec: 1500,
        progress: 0,
        projectName: "Deep Work",
        projectColor: expect.stringMatching(/^#[0-9A-F]{6}$/),
        distractionCount: 0,
        theme: "system",
        colorTheme: "aurora",
        mode: "dark",
        updatedAt: START_MS,
      },
    ]);
    act(() => page.useTimerStore.getState().setProject("proj-ninguno"));
    act(() => page.host.deliver("quillmet:mini-request"));
    await page.flush();
    const [, changed, requested] = snapshots(page);
    expect(changed).toMatchObject({ projectName: "Quillmet", projectColor: "#8B5CF6" });
    expect(requested).toEqual(changed);
  });

  it("sends nothing while a running clock only counts on, and the next change at once", async () => {
    const { page } = await publisherIn();
    act(() => page.useTimerStore.getState().start());
    for (let second = 1; second <= 20; second++) {
      vi.setSystemTime(START_MS + second * 1000);
      act(() => page.useTimerStore.getState().tick());
    }
    expect(page.useTimerStore.getState().elapsedSec).toBe(20);
    expect(snapshots(page).map((snapshot) => snapshot.status)).toEqual(["idle", "running"]);
    act(() => page.useTimerStore.getState().recordDistraction("ruido"));
    expect(snapshots(page).at(-1)).toMatchObject({
      status: "running",
      elapsedSec: 20,
      distractionCount: 1,
      updatedAt: START_MS + 20_000,
    });
  });

  it("follows the light or dark mode of the page, however it was changed", async () => {
    const { page } = await publisherIn();
    act(() => page.useTimerStore.getState().start());
    const { setModeClass } = await import("../kit/appearance");
    setModeClass("light");
    await page.flush();
    expect(snapshots(page).at(-1)).toMatchObject({ status: "running", mode: "light" });
    const count = snapshots(page).length;
    setModeClass("light");
    await page.flush();
    expect(snapshots(page)).toHaveLength(count);
  });

  it("carries out the mini window's buttons on the timer", async () => {
    const { page } = await publisherIn();
    const action = (payload: unknown) =>
      act(() => page.host.deliver("quillmet:mini-action", payload));
    action({ type: "toggle" });
    expect(page.useTimerStore.getState().status).toBe("running");
    action({ type: "distraction", category: "móvil" });
    action({ type: "distraction", category: "inventada" });
    action({ type: "distraction" });
    expect(page.useTimerStore.getState().distractions.map((d) => d.category)).toEqual([
      "móvil",
      "otra",
      "otra",
    ]);
    // Only the three actions exist: anything else is not taken for a distraction.
    for (const stray of [{ type: "reset" }, { category: "ruido" }, "toggle", null, 7]) {
      action(stray);
    }
    expect(page.useTimerStore.getState()).toMatchObject({ status: "running" });
    expect(page.useTimerStore.getState().distractions).toHaveLength(3);
    action({ type: "toggle" });
    expect(page.useTimerStore.getState().status).toBe("paused");
    action({ type: "skip" });
    expect(page.useTimerStore.getState()).toMatchObject({ type: "shortBreak", status: "idle" });
  });

  it("acts on the mini window while an interrupted timer is offered for recovery, which stays offered", async () => {
    const { page } = await publisherIn();
    const offered = {
      type: "pomodoro",
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 600,
      targetDurationSec: 1500,
      projectId: "proj-deepwork",
      distractions: [],
      blockerWarnings: 0,
      presetId: "preset-classic",
      currentCycle: 1,
      note: "",
      lastHeartbeat: START_MS - 60_000,
    } satisfies ActiveTimer;
    act(() => page.useDataStore.setState({ pendingRecoveredTimer: offered }));
    const action = (payload: unknown) =>
      act(() => page.host.deliver("quillmet:mini-action", payload));
    action({ type: "toggle" });
    expect(page.useTimerStore.getState()).toMatchObject({ type: "pomodoro", status: "running" });
    action({ type: "distraction", category: "ruido" });
    expect(page.useTimerStore.getState().distractions).toHaveLength(1);
    action({ type: "skip" });
    expect(page.useTimerStore.getState()).toMatchObject({ type: "shortBreak", status: "idle" });
    // The answer to the offer is still the user's to give.
    expect(page.useDataStore.getState().pendingRecoveredTimer).toEqual(offered);
  });

  it("does nothing in the mini window, and stops when unmounted", async () => {
    const mini = await publisherIn("mini");
    expect(snapshots(mini.page)).toEqual([]);
    mini.hook.unmount();
    endPage(mini.page);

    const main = await publisherIn();
    main.hook.unmount();
    await main.page.flush();
    act(() => main.page.useTimerStore.getState().start());
    expect(snapshots(main.page)).toHaveLength(1);
    expect(main.page.host.listening.size).toBe(0);
  });
});
