import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../../test/fakeHost";

type Bridge = typeof import("./systemBridge").systemBridge;

let host: FakeHost;
let bridge: Bridge;

beforeEach(async () => {
  host = installFakeHost({ label: "main" });
  host.handle("notification:notify", () => null);
  vi.resetModules();
  bridge = (await import("./systemBridge")).systemBridge;
});
afterEach(() => host.uninstall());

describe("notify", () => {
  it.each([
    { granted: true, request: undefined, shown: true, requested: false },
    { granted: false, request: "granted", shown: true, requested: true },
    { granted: false, request: "denied", shown: false, requested: true },
    { granted: false, request: "default", shown: false, requested: true },
  ])(
    "query $granted, request $request: shown $shown",
    async ({ granted, request, shown, requested }) => {
      host.handle("notification:is_permission_granted", () => granted);
      host.handle("notification:request_permission", () => request);
      const warn = vi.spyOn(console, "warn");

      await expect(bridge.notify("Fin del pomodoro", "Toca descansar")).resolves.toBeUndefined();

      expect(host.callsOf("notification:request_permission")).toHaveLength(requested ? 1 : 0);
      expect(host.callsOf("notification:notify")).toEqual(
        shown ? [{ title: "Fin del pomodoro", body: "Toca descansar", silent: true }] : [],
      );
      expect(warn).not.toHaveBeenCalled();
    },
  );

  it("remembers a granted permission", async () => {
    host.handle("notification:is_permission_granted", () => false);
    host.handle("notification:request_permission", () => "granted");
    await bridge.notify("a", "b");
    await bridge.notify("c", "d");
    expect(host.callsOf("notification:is_permission_granted")).toHaveLength(1);
    expect(host.callsOf("notification:request_permission")).toHaveLength(1);
    expect(host.callsOf("notification:notify")).toHaveLength(2);
  });

  it("writes a failed permission step as a warning and completes", async () => {
    host.handle("notification:is_permission_granted", () => {
      throw "Sin bus de sesión";
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await expect(bridge.notify("a", "b")).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith(
      "No se pudo mostrar la notificación del sistema:",
      "Sin bus de sesión",
    );
  });

  it("does not report a notification that could not be shown", async () => {
    host.handle("notification:is_permission_granted", () => true);
    host.handle("notification:notify", () => {
      throw "Servidor de notificaciones ausente";
    });
    const warn = vi.spyOn(console, "warn");
    await bridge.notify("a", "b");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(warn).not.toHaveBeenCalled();
  });
});

describe("setLaunchOnStartup", () => {
  it.each([
    { enabled: true, cmd: "autostart:enable" },
    { enabled: false, cmd: "autostart:disable" },
  ])("$enabled calls $cmd and completes with the value", async ({ enabled, cmd }) => {
    host.handle(cmd, () => null);
    await expect(bridge.setLaunchOnStartup(enabled)).resolves.toBe(enabled);
    expect(host.callsOf(cmd)).toEqual([{}]);
  });

  it("rejects with the shell's text", async () => {
    host.handle("autostart:disable", () => {
      throw "No se pudo borrar el archivo de inicio automático";
    });
    await expect(bridge.setLaunchOnStartup(false)).rejects.toBe(
      "No se pudo borrar el archivo de inicio automático",
    );
  });
});

describe("isLaunchOnStartupEnabled", () => {
  it.each([
    { answer: true, enabled: true },
    { answer: false, enabled: false },
    { answer: null, enabled: false },
  ])("reads $answer from the shell as $enabled", async ({ answer, enabled }) => {
    host.handle("autostart:is_enabled", () => answer);
    await expect(bridge.isLaunchOnStartupEnabled()).resolves.toBe(enabled);
  });

  it("rejects with the shell's text", async () => {
    host.handle("autostart:is_enabled", () => {
      throw "No se pudo leer el inicio con la sesión";
    });
    await expect(bridge.isLaunchOnStartupEnabled()).rejects.toBe(
      "No se pudo leer el inicio con la sesión",
    );
  });
});

describe("host events", () => {
  it("reports the system theme as dark or not", async () => {
    const seen: boolean[] = [];
    await bridge.onThemeChanged((isDark) => seen.push(isDark));
    host.deliver("window:theme-changed", "dark");
    host.deliver("window:theme-changed", "light");
    expect(seen).toEqual([true, false]);
  });

  it("hands blocker warnings their application name", async () => {
    const names: string[] = [];
    await bridge.onBlockerWarning((name) => names.push(name));
    host.deliver("quillmet:blocker-warning", "Discord");
    expect(names).toEqual(["Discord"]);
  });

  it("sends the blocker payload as it is", async () => {
    host.handle("sync_blocker_monitor", () => null);
    const payload = { active: true, sessionKey: "sess_1", processNames: ["steam.exe"] };
    await expect(bridge.syncBlockerMonitor(payload)).resolves.toBeNull();
    expect(host.callsOf("sync_blocker_monitor")).toEqual([{ payload }]);
  });
});
