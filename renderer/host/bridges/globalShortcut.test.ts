import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";

type Bridge = typeof import("./systemBridge").systemBridge;
type Refusals = typeof import("./globalShortcut").SHORTCUT_REFUSED;

let host: FakeHost;
let bridge: Bridge;
let refused: Refusals;
/** Accelerators the fake system refuses to grab. */
let taken: Set<string>;
/** What the fake system holds now. */
let held: Set<string>;
/** Shortcut operations in the order the host received them. */
let log: string[];

function shortcuts(args: Record<string, unknown>): string[] {
  return args.shortcuts as string[];
}

const fakeSystem: Record<string, (args: Record<string, unknown>) => void> = {
  "global-shortcut:register": (args) => {
    const [accelerator] = shortcuts(args);
    log.push(`register ${accelerator}`);
    if (taken.has(accelerator)) throw `No se pudo registrar ${accelerator}`;
    held.add(accelerator);
  },
  "global-shortcut:unregister": (args) => {
    const [accelerator] = shortcuts(args);
    log.push(`unregister ${accelerator}`);
    held.delete(accelerator);
  },
  "global-shortcut:unregister_all": () => {
    log.push("unregister_all");
    held.clear();
  },
};

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(async () => {
  host = installFakeHost({ label: "main" });
  taken = new Set();
  held = new Set();
  log = [];
  for (const [cmd, handler] of Object.entries(fakeSystem)) host.handle(cmd, handler);
  // A fresh page: the bridge's bookkeeping and the event module start anew.
  vi.resetModules();
  bridge = (await import("./systemBridge")).systemBridge;
  refused = (await import("./globalShortcut")).SHORTCUT_REFUSED;
});
afterEach(() => host.uninstall());

describe("registerGlobalShortcut", () => {
  it("makes no call for the accelerator it already holds", async () => {
    await expect(bridge.registerGlobalShortcut("Control+Shift+P")).resolves.toEqual({
      success: true,
    });
    await expect(bridge.registerGlobalShortcut("Control+Shift+P")).resolves.toEqual({
      success: true,
    });
    expect(log).toEqual(["register Control+Shift+P"]);
  });

  it.each([
    {
      name: "puts the previous accelerator back when the new one is refused",
      refuse: ["Alt+F9"],
      held: ["CommandOrControl+Alt+Space"],
    },
    {
      name: "holds nothing when the previous one cannot be put back either",
      refuse: ["Alt+F9", "CommandOrControl+Alt+Space"],
      held: [],
    },
  ])("$name", async ({ refuse, held: expected }) => {
    await bridge.registerGlobalShortcut("CommandOrControl+Alt+Space");
    refuse.forEach((accelerator) => taken.add(accelerator));

    await expect(bridge.registerGlobalShortcut("Alt+F9")).resolves.toEqual({
      success: false,
      error: refused,
    });
    expect(log).toEqual([
      "register CommandOrControl+Alt+Space",
      "unregister CommandOrControl+Alt+Space",
      "register Alt+F9",
      "register CommandOrControl+Alt+Space",
    ]);
    expect([...held]).toEqual(expected);

    // The bookkeeping agrees with the system: registering the accelerator
    // held now makes no call, any other one registers.
    taken.clear();
    log.length = 0;
    await bridge.registerGlobalShortcut("CommandOrControl+Alt+Space");
    expect(log).toEqual(expected.length ? [] : ["register CommandOrControl+Alt+Space"]);
  });

  it("reports a failure to release the previous accelerator as a result", async () => {
    await bridge.registerGlobalShortcut("Control+Shift+P");
    host.handle("global-shortcut:unregister", () => {
      throw "El servicio de atajos no responde";
    });
    await expect(bridge.registerGlobalShortcut("Alt+F9")).resolves.toEqual({
      success: false,
      error: "El servicio de atajos no responde",
    });
    expect(log).toEqual(["register Control+Shift+P"]);
  });
});

describe("the shortcut queue", () => {
  it.each([
    {
      name: "unregister then register ends registered",
      run: (b: Bridge) => [b.unregisterGlobalShortcut(), b.registerGlobalShortcut("Alt+F9")],
      order: ["unregister_all", "register Alt+F9"],
      held: ["Alt+F9"],
    },
    {
      name: "register then unregister ends with nothing",
      run: (b: Bridge) => [b.registerGlobalShortcut("Alt+F9"), b.unregisterGlobalShortcut()],
      order: ["register Alt+F9", "unregister_all"],
      held: [],
    },
    {
      name: "two registrations run one after the other",
      run: (b: Bridge) => [
        b.registerGlobalShortcut("Alt+F9"),
        b.registerGlobalShortcut("Control+Shift+P"),
      ],
      order: ["register Alt+F9", "unregister Alt+F9", "register Control+Shift+P"],
      held: ["Control+Shift+P"],
    },
  ])("$name, in call order, without waiting", async ({ run, order, held: expected }) => {
    // The first operation's answer is held back: nothing later may reach the
    // host before it has settled.
    let release = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let arrived = 0;
    for (const [cmd, handler] of Object.entries(fakeSystem)) {
      host.handle(cmd, async (args) => {
        handler(args);
        if (++arrived === 1) await gate;
      });
    }

    const operations = run(bridge);
    await flush();
    expect(log).toEqual(order.slice(0, 1));
    release();
    await Promise.all(operations);
    expect(log).toEqual(order);
    expect([...held]).toEqual(expected);
  });

  it("goes on after a failed operation", async () => {
    host.handle("global-shortcut:unregister_all", () => {
      throw "Sin servidor X";
    });
    const failed = bridge.unregisterGlobalShortcut();
    const next = bridge.registerGlobalShortcut("Alt+F9");
    await expect(failed).rejects.toBe("Sin servidor X");
    await expect(next).resolves.toEqual({ success: true });
    expect([...held]).toEqual(["Alt+F9"]);
  });
});

describe("key events", () => {
  const pressesRaised = () =>
    host.callsOf("event:emit").filter((args) => args.event === "quillmet:global-shortcut");

  it("raises one event per press and none on release", async () => {
    await bridge.registerGlobalShortcut("Control+Shift+P");
    host.deliver("global-shortcut:event", { shortcut: "Control+Shift+P", state: "Pressed" });
    host.deliver("global-shortcut:event", { shortcut: "Control+Shift+P", state: "Released" });
    expect(pressesRaised()).toEqual([{ event: "quillmet:global-shortcut", payload: null }]);
  });

  it("ignores keys this page no longer holds", async () => {
    await bridge.registerGlobalShortcut("Control+Shift+P");
    await bridge.registerGlobalShortcut("Alt+F9");
    host.deliver("global-shortcut:event", { shortcut: "Control+Shift+P", state: "Pressed" });
    await bridge.unregisterGlobalShortcut();
    host.deliver("global-shortcut:event", { shortcut: "Alt+F9", state: "Pressed" });
    expect(pressesRaised()).toEqual([]);
  });

  it("keeps working when raising the event fails", async () => {
    host.handle("event:emit", () => {
      throw "Bus cerrado";
    });
    await bridge.registerGlobalShortcut("Alt+F9");
    host.deliver("global-shortcut:event", { shortcut: "Alt+F9", state: "Pressed" });
    host.deliver("global-shortcut:event", { shortcut: "Alt+F9", state: "Pressed" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(host.callsOf("event:emit")).toHaveLength(2);
  });
});
