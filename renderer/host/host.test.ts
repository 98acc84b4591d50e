import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { emitTo, invoke, listen, windowLabel } from "./host";
import { installFakeHost, type FakeHost } from "../test/fakeHost";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost({ label: "mini" });
});
afterEach(() => host.uninstall());

describe("invoke", () => {
  it("resolves with the value and rejects with the plain text", async () => {
    host.handle("get_app_version", () => "1.0.0");
    host.handle("close_window", () => {
      throw "Esta operación solo está disponible en la ventana principal";
    });
    await expect(invoke("get_app_version")).resolves.toBe("1.0.0");
    await expect(invoke("close_window")).rejects.toBe(
      "Esta operación solo está disponible en la ventana principal",
    );
    await expect(invoke("nope")).rejects.toBe("Command nope not found");
  });

  it("rejects with a text when no host is there", async () => {
    host.uninstall();
    await expect(invoke("get_app_version")).rejects.toEqual(expect.any(String));
  });
});

describe("events", () => {
  it("delivers only while listening and tells the host once per name", async () => {
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = await listen("quillmet:mini-snapshot", first);
    const stopSecond = await listen("quillmet:mini-snapshot", second);
    expect(host.callsOf("event:listen")).toEqual([{ event: "quillmet:mini-snapshot" }]);

    host.deliver("quillmet:mini-snapshot", { remaining: 5 });
    stopFirst();
    host.deliver("quillmet:mini-snapshot", { remaining: 4 });
    stopSecond();
    await Promise.resolve();
    host.deliver("quillmet:mini-snapshot", { remaining: 3 });

    expect(first.mock.calls).toEqual([
      [{ event: "quillmet:mini-snapshot", payload: { remaining: 5 } }],
    ]);
    expect(second).toHaveBeenCalledTimes(2);
    expect(host.callsOf("event:unlisten")).toEqual([{ event: "quillmet:mini-snapshot" }]);
  });

  it("addresses emits and knows the window label", async () => {
    await emitTo("main", "quillmet:mini-request");
    expect(host.callsOf("event:emit_to")).toEqual([
      { target: "main", event: "quillmet:mini-request", payload: null },
    ]);
    expect(windowLabel()).toBe("mini");
  });
});

describe("envelopes as text", () => {
  it("parses the host's JSON text and refuses a damaged one", async () => {
    const replies = ['{"ok":true,"value":{"a":[1,"ü"]}}', '{"ok":false,"error":"no"}', "{roto"];
    window.webkit = {
      messageHandlers: { quillmet: { postMessage: async () => replies.shift() } },
    };
    await expect(invoke("x")).resolves.toEqual({ a: [1, "ü"] });
    await expect(invoke("x")).rejects.toBe("no");
    await expect(invoke("x")).rejects.toBe("Respuesta no válida del anfitrión para x");
  });
});

describe("answers read from an address", () => {
  type Served = { ok: boolean; text: () => Promise<string> };
  const served = (text: string, ok = true): Served => ({ ok, text: async () => text });
  let fetched: string[];

  function replyWith(replies: unknown[]) {
    window.webkit = {
      messageHandlers: { quillmet: { postMessage: async () => replies.shift() } },
    };
  }

  beforeEach(() => {
    fetched = [];
  });
  afterEach(() => vi.unstubAllGlobals());

  it("reads a parked envelope from its address, once per reply", async () => {
    vi.stubGlobal("fetch", async (address: string) => {
      fetched.push(address);
      return served('{"ok":true,"value":{"nota":"café ✓"}}');
    });
    replyWith(['{"fetch":"/.answer/3"}']);
    await expect(invoke("get_storage_data")).resolves.toEqual({ nota: "café ✓" });
    expect(fetched).toEqual(["/.answer/3"]);
  });

  it("hands replies over in the order they arrived", async () => {
    let release: (answer: Served) => void = () => undefined;
    vi.stubGlobal("fetch", () => new Promise<Served>((resolve) => (release = resolve)));
    replyWith(['{"fetch":"/.answer/1"}', '{"ok":true,"value":"pequeña"}']);
    const order: string[] = [];
    const large = invoke("save_storage_data").then((value) => order.push(String(value)));
    const small = invoke("get_app_version").then((value) => order.push(String(value)));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(order).toEqual([]);
    release(served('{"ok":true,"value":"grande"}'));
    await Promise.all([large, small]);
    expect(order).toEqual(["grande", "pequeña"]);
  });

  it.each([
    ["the address is gone", () => Promise.resolve(served("", false))],
    ["the read fails", () => Promise.reject(new TypeError("Load failed"))],
  ])("says so when %s, and the next call goes on", async (_case, answer) => {
    vi.stubGlobal("fetch", answer);
    replyWith(['{"fetch":"/.answer/9"}', '{"ok":true,"value":2}']);
    await expect(invoke("get_storage_data")).rejects.toBe(
      "La respuesta del anfitrión para get_storage_data no se pudo leer",
    );
    await expect(invoke("x")).resolves.toBe(2);
  });

  it("takes no other text for an address", async () => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    replyWith([
      '{"fetch":5}',
      '{"fetch":"https://elsewhere/"}',
      '{"fetch":"//elsewhere/"}',
      '{"fetch":',
    ]);
    for (let i = 0; i < 4; i++) {
      await expect(invoke("x")).rejects.toBe("Respuesta no válida del anfitrión para x");
    }
    expect(fetch).not.toHaveBeenCalled();
  });
});
