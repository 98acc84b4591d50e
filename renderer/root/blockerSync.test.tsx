import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endPage, preparePage, startPage, type Page } from "./rootTestKit";
import { processNamesToWatch } from "../model/blocker/processNames";

let page: Page | undefined;
afterEach(() => {
  endPage(page);
  page = undefined;
});

const payloads = (target: Page) =>
  target.host.callsOf("sync_blocker_monitor").map((args) => args.payload);

describe("the names sent to the monitor", () => {
  it("keeps the valid names, trimmed, and drops what the settings view would refuse", () => {
    const long = "a".repeat(81);
    expect(
      processNamesToWatch([
        "discord.exe",
        " slack.exe ",
        "Mi App.exe",
        "C:\\Apps\\x.exe",
        long,
        "a".repeat(80),
        "",
        7,
        null,
        "discord",
        "code_-.x",
      ]),
    ).toEqual(["discord.exe", "slack.exe", "a".repeat(80), "discord", "code_-.x"]);
  });

  it.each([[undefined], ["discord.exe"], [{ 0: "x" }], [null]])(
    "reads %j as an empty list",
    (value) => {
      expect(processNamesToWatch(value)).toEqual([]);
    },
  );
});

describe("keeping the monitor in step", () => {
  it("sends nothing active before the load, then the stored settings", async () => {
    page = await preparePage({
      settings: { enableBlockerWarnings: true, avoidedApps: ["discord.exe", "bad name"] },
    });
    render(<page.App />);
    expect(payloads(page)).toEqual([{ active: false, sessionKey: null, processNames: [] }]);
    await page.flush();
    expect(payloads(page).at(-1)).toEqual({
      active: false,
      sessionKey: null,
      processNames: ["discord.exe"],
    });
  });

  it("follows one pomodoro: start, pause, resume, reset, then a break", async () => {
    page = await startPage({
      settings: { enableBlockerWarnings: true, avoidedApps: ["discord.exe"] },
    });
    const timer = page.useTimerStore;
    const before = payloads(page).length;
    const names = ["discord.exe"];

    act(() => timer.getState().start());
    const key = timer.getState().blockerSessionKey;
    expect(key).toMatch(/^[0-9a-f-]{36}$/);
    act(() => timer.getState().pause());
    act(() => timer.getState().resume());
    act(() => timer.getState().reset());
    act(() => timer.getState().setTimerType("shortBreak"));
    act(() => timer.getState().start());
    await page.flush();

    expect(payloads(page).slice(before)).toEqual([
      { active: true, sessionKey: key, processNames: names },
      { active: false, sessionKey: key, processNames: names },
      { active: true, sessionKey: key, processNames: names },
      { active: false, sessionKey: null, processNames: names },
      // choosing the break, then running it
      { active: false, sessionKey: null, processNames: names },
      { active: false, sessionKey: null, processNames: names },
    ]);
  });

  it("watches a stopwatch, and stays off while the setting is not exactly true", async () => {
    page = await startPage({ settings: { enableBlockerWarnings: "yes" as unknown as boolean } });
    act(() => page!.useTimerStore.getState().setTimerType("stopwatch"));
    act(() => page!.useTimerStore.getState().start());
    expect(payloads(page).at(-1)).toMatchObject({ active: false });
    await act(() => page!.useDataStore.getState().updateSettings({ enableBlockerWarnings: true }));
    expect(payloads(page).at(-1)).toEqual({
      active: true,
      sessionKey: page.useTimerStore.getState().blockerSessionKey,
      processNames: [],
    });
  });

  it("sends a new list again with the same key, even when its names are the same", async () => {
    page = await startPage({ settings: { enableBlockerWarnings: true, avoidedApps: ["a.exe"] } });
    act(() => page!.useTimerStore.getState().start());
    const count = payloads(page).length;
    await act(() => page!.useDataStore.getState().updateSettings({ avoidedApps: ["a.exe"] }));
    expect(payloads(page)).toHaveLength(count + 1);
    expect(payloads(page).at(-1)).toEqual(payloads(page).at(-2));
  });

  it("ignores a refused sync", async () => {
    page = await preparePage();
    page.host.handle("sync_blocker_monitor", () => {
      throw "invalid args `payload` for command `sync_blocker_monitor`: x";
    });
    render(<page.App />);
    await page.flush();
    act(() => page!.useTimerStore.getState().start());
    await page.flush();
    expect(page.useTimerStore.getState().status).toBe("running");
  });
});

describe("warnings from the monitor", () => {
  const body = "discord.exe está abierto durante tu sesión de enfoque.";
  const notifications = (target: Page) => target.host.callsOf("notification:notify");

  it("counts a warning on a running work phase and always notifies", async () => {
    page = await startPage();
    const timer = page.useTimerStore;
    act(() => timer.getState().start());
    await page.flush();
    act(() => page!.host.deliver("quillmet:blocker-warning", "discord.exe"));
    await page.flush();
    expect(timer.getState().blockerWarnings).toBe(1);
    expect(page.storage.document().activeTimer).toMatchObject({ blockerWarnings: 1 });

    act(() => timer.getState().pause());
    act(() => page!.host.deliver("quillmet:blocker-warning", "discord.exe"));
    await page.flush();
    expect(timer.getState().blockerWarnings).toBe(1);
    expect(notifications(page)).toEqual([
      { title: "Aviso de distracción", body, silent: true },
      { title: "Aviso de distracción", body, silent: true },
    ]);
  });

  it("stops listening when the page goes", async () => {
    const started = await startPage();
    page = started;
    started.view.unmount();
    await started.flush();
    expect(started.host.listening.has("quillmet:blocker-warning")).toBe(false);
  });
});
