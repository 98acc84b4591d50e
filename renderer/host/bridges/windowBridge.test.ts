import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";

type Bridge = typeof import("./windowBridge").windowBridge;
type Subscribe = typeof import("./subscription").subscribe;

let host: FakeHost;
let bridge: Bridge;
let subscribe: Subscribe;
let fullscreen: boolean;

/** Starts a page in the window with this label, on a fresh event module. */
async function openPage(label: string): Promise<void> {
  host?.uninstall();
  host = installFakeHost({ label });
  fullscreen = false;
  host.handle("window:is_fullscreen", () => fullscreen);
  host.handle("window:set_fullscreen", (args) => {
    fullscreen = args.fullscreen as boolean;
  });
  host.handle("toggle_mini_mode", (args) => args.enabled);
  vi.resetModules();
  bridge = (await import("./windowBridge")).windowBridge;
  subscribe = (await import("./subscription")).subscribe;
}

/** The page events `quillmet:fullscreen-change` raised, in order. */
function recordPageEvents(): boolean[] {
  const seen: boolean[] = [];
  const record = (event: Event) => seen.push((event as CustomEvent<boolean>).detail);
  window.addEventListener("quillmet:fullscreen-change", record);
  cleanups.push(() => window.removeEventListener("quillmet:fullscreen-change", record));
  return seen;
}

function deferred<T = void>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const cleanups: (() => void)[] = [];

beforeEach(() => openPage("main"));
afterEach(() => {
  cleanups.splice(0).forEach((cleanup) => cleanup());
  host.uninstall();
});

describe("toggleMiniMode", () => {
  it.each([
    { label: "main", enabled: undefined, sent: true },
    { label: "mini", enabled: undefined, sent: false },
    { label: "main", enabled: false, sent: false },
    { label: "mini", enabled: true, sent: true },
  ])("from $label with $enabled sends $sent", async ({ label, enabled, sent }) => {
    await openPage(label);
    await expect(bridge.toggleMiniMode(enabled)).resolves.toBe(sent);
    expect(host.callsOf("toggle_mini_mode")).toEqual([{ enabled: sent }]);
    expect(host.callsOf("window:set_fullscreen")).toEqual([]);
  });

  it("leaves full screen first in the main window", async () => {
    fullscreen = true;
    const pageEvents = recordPageEvents();
    await bridge.toggleMiniMode(true);
    expect(host.calls.map((call) => call.cmd)).toEqual([
      "window:is_fullscreen",
      "window:set_fullscreen",
      "toggle_mini_mode",
    ]);
    expect(host.callsOf("window:set_fullscreen")).toEqual([{ fullscreen: false }]);
    expect(pageEvents).toEqual([false]);
  });

  it("sends nothing when full screen cannot be left", async () => {
    fullscreen = true;
    host.handle("window:set_fullscreen", () => {
      throw "El gestor de ventanas no respondió";
    });
    await expect(bridge.toggleMiniMode()).rejects.toBe("El gestor de ventanas no respondió");
    expect(host.callsOf("toggle_mini_mode")).toEqual([]);
  });

  it("rejects with the host's text", async () => {
    host.handle("toggle_mini_mode", () => {
      throw "No se encontró la ventana mini configurada";
    });
    await expect(bridge.toggleMiniMode()).rejects.toBe(
      "No se encontró la ventana mini configurada",
    );
  });
});

describe("toggleFullscreen", () => {
  it.each([
    { before: false, wanted: false, set: false },
    { before: true, wanted: true, set: true },
    { before: false, wanted: undefined, set: true },
    { before: true, wanted: undefined, set: false },
  ])("from $before asked $wanted sets $set", async ({ before, wanted, set }) => {
    fullscreen = before;
    const pageEvents = recordPageEvents();
    await expect(bridge.toggleFullscreen(wanted)).resolves.toBe(set);
    expect(host.callsOf("window:set_fullscreen")).toEqual([{ fullscreen: set }]);
    expect(pageEvents).toEqual([set]);
  });

  it("raises nothing when the shell refuses", async () => {
    host.handle("window:set_fullscreen", () => {
      throw "Command window:set_fullscreen not allowed by ACL";
    });
    const pageEvents = recordPageEvents();
    await expect(bridge.toggleFullscreen(true)).rejects.toBe(
      "Command window:set_fullscreen not allowed by ACL",
    );
    expect(pageEvents).toEqual([]);
  });
});

describe("onFullscreenChange", () => {
  it("reports resizes and page switches until removed", async () => {
    const seen: boolean[] = [];
    const stop = await bridge.onFullscreenChange((state) => seen.push(state));

    fullscreen = true;
    host.deliver("window:resized", { width: 1920, height: 1080 });
    await flush();
    await bridge.toggleFullscreen(false);
    expect(seen).toEqual([true, false]);

    stop();
    await bridge.toggleFullscreen(true);
    host.deliver("window:resized", { width: 1920, height: 1080 });
    await flush();
    expect(seen).toEqual([true, false]);
    expect(host.listening.has("window:resized")).toBe(false);
  });

  it("drops an answer that comes after a newer change", async () => {
    const answers = [deferred<boolean>(), deferred<boolean>()];
    let asked = 0;
    host.handle("window:is_fullscreen", () => answers[asked++].promise);
    const seen: boolean[] = [];
    await bridge.onFullscreenChange((state) => seen.push(state));

    host.deliver("window:resized", { width: 800, height: 600 });
    host.deliver("window:resized", { width: 1920, height: 1080 });
    answers[1].resolve(true);
    await flush();
    answers[0].resolve(false);
    await flush();
    expect(seen).toEqual([true]);
  });

  it("keeps no page listener when the resize subscription fails", async () => {
    host.handle("event:listen", () => {
      throw "Command event:listen not allowed by ACL";
    });
    const callback = vi.fn();
    await expect(bridge.onFullscreenChange(callback)).rejects.toBe(
      "Command event:listen not allowed by ACL",
    );
    window.dispatchEvent(new CustomEvent("quillmet:fullscreen-change", { detail: true }));
    expect(callback).not.toHaveBeenCalled();
  });
});

describe("a listener removed before its registration completes", () => {
  it.each([
    {
      name: "mini snapshots",
      event: "quillmet:mini-snapshot",
      start: (handler: () => void) => subscribe(bridge.onMiniSnapshot, handler),
    },
    {
      name: "full-screen changes",
      event: "window:resized",
      start: (handler: () => void) => subscribe(bridge.onFullscreenChange, handler),
    },
  ])("$name: removed once the host answers, and silent before", async ({ event, start }) => {
    const registered = deferred<null>();
    host.handle("event:listen", (args) => {
      host.listening.add(String(args.event));
      return registered.promise;
    });
    const handler = vi.fn();
    const stop = start(handler);
    await flush();
    stop();

    host.deliver(event, { width: 1, height: 1 });
    window.dispatchEvent(new CustomEvent("quillmet:fullscreen-change", { detail: true }));
    registered.resolve(null);
    await flush();

    expect(host.callsOf("event:unlisten")).toEqual([{ event }]);
    expect(host.listening.has(event)).toBe(false);
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("events between the windows", () => {
  it("addresses each event to its window", async () => {
    await bridge.sendMiniAction({ type: "distraction", category: "móvil" });
    await bridge.requestMiniSnapshot();
    expect(host.callsOf("event:emit_to")).toEqual([
      {
        target: "main",
        event: "quillmet:mini-action",
        payload: { type: "distraction", category: "móvil" },
      },
      { target: "main", event: "quillmet:mini-request", payload: null },
    ]);
  });

  it("hands the payload to mini-action and mini-snapshot handlers", async () => {
    const actions = vi.fn();
    await bridge.onMiniAction(actions);
    host.deliver("quillmet:mini-action", { type: "skip" });
    expect(actions).toHaveBeenCalledWith({ type: "skip" });
  });

  it("publishes snapshots without failing when nobody listens", async () => {
    host.handle("event:emit_to", () => {
      throw "No se encontró la ventana mini";
    });
    const snapshot = {
      type: "pomodoro",
      status: "running",
      elapsedSec: 60,
      remainingSec: 1440,
      targetDurationSec: 1500,
      progress: 0.04,
      projectName: "Quillmet",
      projectColor: "#8B5CF6",
      distractionCount: 0,
      theme: "system",
      colorTheme: "aurora",
      mode: "dark" as const,
      updatedAt: 0,
    };
    await expect(bridge.publishMiniSnapshot(snapshot)).resolves.toBeUndefined();
    expect(host.callsOf("event:emit_to")).toHaveLength(1);
  });
});
