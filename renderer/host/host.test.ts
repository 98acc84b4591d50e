import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deflateRawSync } from "node:zlib";
import type * as HostModule from "./host";
import { installFakeHost, installMessageHandler, type FakeHost } from "../test/fakeHost";

let host: FakeHost;
let emitTo: typeof HostModule.emitTo;
let invoke: typeof HostModule.invoke;
let invokeStaged: typeof HostModule.invokeStaged;
let listen: typeof HostModule.listen;
let windowLabel: typeof HostModule.windowLabel;
beforeEach(async () => {
  host = installFakeHost({ label: "mini" });
  // The module holds each reply until the one before it is handed over, and
  // keeps its listeners: loaded afresh for each test, a reply that a failed
  // test never let go holds up no later test.
  vi.resetModules();
  ({ emitTo, invoke, invokeStaged, listen, windowLabel } = await import("./host"));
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

  it("posts a long message in parts, each message's after another's, never between a pair's halves", async () => {
    const { messagePartLength } = await import("./host");
    const texts: string[] = [];
    host.handle("write_export_file", (args) => {
      texts.push(String(args.content));
      return null;
    });
    const handler = window.webkit!.messageHandlers!.quillmet!;
    const posted: string[] = [];
    const postWhole = handler.postMessage.bind(handler);
    handler.postMessage = (text) => {
      posted.push(text);
      return postWhole(text);
    };
    // An emoji (two UTF-16 units) where the message's first part would end.
    const before = '{"cmd":"write_export_file","args":{"filePath":"/uno","content":"'.length;
    const first = `${"a".repeat(messagePartLength - 1 - before)}🙂${"b".repeat(messagePartLength)}`;
    const second = "ñ".repeat(2 * messagePartLength + 5);
    await Promise.all([
      invoke("write_export_file", { filePath: "/uno", content: first }),
      invoke("write_export_file", { filePath: "/dos", content: second }),
      invoke("get_app_version").catch(() => undefined),
    ]);
    expect(texts).toEqual([first, second]);
    // Each long message's parts, then its last; the short call goes as it is.
    const marks = posted.map((text) => text[0]).filter((mark) => mark !== "{");
    expect(marks).toEqual(["\u0001", "\u0001", "\u0002", "\u0001", "\u0001", "\u0002"]);
    for (const text of posted) {
      const unit = text.charCodeAt(text.length - 1);
      expect(unit >= 0xd800 && unit <= 0xdbff).toBe(false);
      expect(text.length).toBeLessThanOrEqual(messagePartLength + 1);
    }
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
    installMessageHandler(() => replies.shift());
    await expect(invoke("x")).resolves.toEqual({ a: [1, "ü"] });
    await expect(invoke("x")).rejects.toBe("no");
    await expect(invoke("x")).rejects.toBe("Respuesta no válida del anfitrión para x");
  });
});

describe("answers read from an address", () => {
  // The host serves a parked envelope as raw deflate.
  const served = (text: string, ok = true) =>
    new Response(ok ? deflateRawSync(Buffer.from(text, "utf8")) : null, { status: ok ? 200 : 404 });
  let fetched: string[];

  /** `served`, saying once the reader has taken every byte. */
  function servedThen(text: string, taken: () => void): Response {
    const bytes = new Uint8Array(deflateRawSync(Buffer.from(text, "utf8")));
    let given = false;
    const body = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (given) {
          controller.close();
          taken();
        } else {
          given = true;
          controller.enqueue(bytes);
        }
      },
    });
    return new Response(body);
  }

  /**
   * A fetch that serves each part's text by its address, the first part only
   * once every other part's bytes were taken: an order kept only by chance
   * would show.
   */
  function firstServedLast(texts: Record<string, string>) {
    const [first, ...others] = Object.keys(texts);
    let taken = 0;
    let allTaken = () => undefined as void;
    const othersTaken = new Promise<void>((resolve) => (allTaken = resolve));
    return async (address: string) => {
      fetched.push(address);
      if (address === first) {
        await othersTaken;
        return served(texts[address]);
      }
      return servedThen(texts[address], () => {
        taken += 1;
        if (taken === others.length) allTaken();
      });
    };
  }

  function replyWith(replies: unknown[]) {
    installMessageHandler(() => replies.shift());
  }

  beforeEach(() => {
    fetched = [];
  });
  afterEach(() => vi.unstubAllGlobals());

  it("inflates a parked envelope read from its address, once per reply", async () => {
    // Long enough to come in many pieces, with characters of every width.
    const notes = Array.from({ length: 20_000 }, (_, i) => `café ✓ 🍅 ${i}`);
    vi.stubGlobal("fetch", async (address: string) => {
      fetched.push(address);
      return served(JSON.stringify({ ok: true, value: { notes } }));
    });
    replyWith(['{"fetch":"/.answer/3"}']);
    await expect(invoke("get_storage_data")).resolves.toEqual({ notes });
    expect(fetched).toEqual(["/.answer/3"]);
  });

  it("hands replies over in the order they arrived", async () => {
    let release: (answer: Response) => void = () => undefined;
    const fetch = vi.fn(() => new Promise<Response>((resolve) => (release = resolve)));
    vi.stubGlobal("fetch", fetch);
    replyWith(['{"fetch":"/.answer/1"}', '{"ok":true,"value":"pequeña"}']);
    const order: string[] = [];
    const large = invoke("save_storage_data").then((value) => order.push(String(value)));
    const small = invoke("get_app_version").then((value) => order.push(String(value)));
    // The large answer is being read; the small one came in meanwhile.
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledOnce());
    expect(order).toEqual([]);
    release(served('{"ok":true,"value":"grande"}'));
    await Promise.all([large, small]);
    expect(order).toEqual(["grande", "pequeña"]);
  });

  it.each([
    ["the address is gone", () => Promise.resolve(served("", false))],
    ["the read fails", () => Promise.reject(new TypeError("Load failed"))],
    ["the bytes are not deflate", () => Promise.resolve(new Response('{"ok":true,"value":1}'))],
    [
      "the bytes stop short",
      () => Promise.resolve(new Response(deflateRawSync('{"ok":true,"value":1}').subarray(0, 6))),
    ],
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
    const replies = [
      '{"fetch":5}',
      '{"fetch":"https://elsewhere/"}',
      '{"fetch":"//elsewhere/"}',
      '{"fetch":',
      '{"fetch":[]}',
      '{"fetch":["/.answer/1","https://elsewhere/"]}',
      '{"fetch":["/.answer/1",2]}',
      '{"fetch":["/.answer/1","/.answer/2"],"splice":5}',
      '{"fetch":"/.answer/1","splice":"m"}',
    ];
    replyWith([...replies]);
    for (let i = 0; i < replies.length; i++) {
      await expect(invoke("x")).rejects.toBe("Respuesta no válida del anfitrión para x");
    }
    expect(fetch).not.toHaveBeenCalled();
  });

  it("joins the parts of an answer parked in parts, in their order", async () => {
    vi.stubGlobal(
      "fetch",
      firstServedLast({
        "/.answer/7": '{"ok":true,"value":{"nota":"caf',
        "/.answer/8": 'é ✓","lista":[1,',
        "/.answer/9": "2]}}",
      }),
    );
    replyWith(['{"fetch":["/.answer/7","/.answer/8","/.answer/9"]}']);
    await expect(invoke("get_storage_data")).resolves.toEqual({ nota: "café ✓", lista: [1, 2] });
    expect([...fetched].sort()).toEqual(["/.answer/7", "/.answer/8", "/.answer/9"]);
  });

  describe("parts of a list", () => {
    const marker = "\u0000parked:1";
    const frame = JSON.stringify({
      ok: true,
      value: { data: { sessions: marker, tasks: [{ id: "t", nota: marker.slice(1) }] }, path: "x" },
    });
    // The first part, the rest of the answer, comes last.
    const serveParts = (parts: Record<string, string>) =>
      vi.stubGlobal("fetch", firstServedLast(parts));
    const reply = JSON.stringify({
      fetch: ["/.answer/1", "/.answer/2", "/.answer/3"],
      splice: marker,
    });

    it("puts the lists in the marker's place, in their order", async () => {
      serveParts({
        "/.answer/1": frame,
        "/.answer/2": '[{"id":1,"nota":"café ✓ 🍅"},{"id":2}]',
        "/.answer/3": '[{"id":3}]',
      });
      replyWith([reply]);
      await expect(invoke("get_storage_data")).resolves.toEqual({
        data: {
          sessions: [{ id: 1, nota: "café ✓ 🍅" }, { id: 2 }, { id: 3 }],
          tasks: [{ id: "t", nota: "parked:1" }],
        },
        path: "x",
      });
      expect([...fetched].sort()).toEqual(["/.answer/1", "/.answer/2", "/.answer/3"]);
    });

    it.each([
      ["the marker is not there", frame.replace(marker.slice(1), "otra"), "[1]"],
      ["the marker is there twice", frame.replace('"t"', JSON.stringify(marker)), "[1]"],
      ["a part is no list", frame, '{"id":1}'],
      ["a part is no JSON", frame, "[1,"],
    ])("says so when %s, and the next call goes on", async (_case, first, second) => {
      serveParts({ "/.answer/1": first, "/.answer/2": second, "/.answer/3": "[2]" });
      replyWith([reply, '{"ok":true,"value":2}']);
      await expect(invoke("get_storage_data")).rejects.toBe(
        "La respuesta del anfitrión para get_storage_data no se pudo leer",
      );
      await expect(invoke("x")).resolves.toBe(2);
    });
    describe("handed over in two steps", () => {
      const unread = "La respuesta del anfitrión para get_storage_data no se pudo leer";
      const lists = { "/.answer/2": '[{"id":1},{"id":2}]', "/.answer/3": '[{"id":3}]' };

      it("hands the rest over first, and reads the list only once let, holding up no later reply", async () => {
        const parts: Record<string, string> = { "/.answer/1": frame, ...lists };
        vi.stubGlobal("fetch", async (address: string) => {
          fetched.push(address);
          return served(parts[address]);
        });
        replyWith([reply, '{"ok":true,"value":"después"}']);
        let letRead = () => undefined as void;
        const gate = new Promise<void>((resolve) => (letRead = resolve));
        const asked = vi.fn(() => gate);
        const { first, later } = await invokeStaged("get_storage_data", {}, asked);
        expect(first).toEqual({
          ok: true,
          value: { data: { sessions: marker, tasks: [{ id: "t", nota: "parked:1" }] }, path: "x" },
        });
        expect(later?.marker).toBe(marker);
        const order: string[] = [];
        const next = invoke("x").then((value) => order.push(String(value)));
        void later?.list.then(() => order.push("lista"));
        await next;
        expect(order).toEqual(["después"]);
        expect(fetched).toEqual(["/.answer/1"]);
        expect(asked).toHaveBeenCalledTimes(1);
        letRead();
        await expect(later?.list).resolves.toEqual([{ id: 1 }, { id: 2 }, { id: 3 }]);
        expect(order).toEqual(["después", "lista"]);
        expect([...fetched].sort()).toEqual(["/.answer/1", "/.answer/2", "/.answer/3"]);
      });

      it("hands a reply in one piece over whole", async () => {
        replyWith(['{"ok":true,"value":1}']);
        await expect(invokeStaged("x", {}, async () => undefined)).resolves.toEqual({
          first: '{"ok":true,"value":1}',
          later: null,
        });
      });

      it.each([
        ["the rest, when the marker is not there", frame.replace(marker.slice(1), "otra"), "[1]"],
        ["the list, when a part is no list", frame, '{"id":1}'],
        ["the list, when a part is no JSON", frame, "[1,"],
      ])("refuses %s, and the next call goes on", async (what, rest, part) => {
        serveParts({ "/.answer/1": rest, "/.answer/2": part, "/.answer/3": "[2]" });
        replyWith([reply, '{"ok":true,"value":2}']);
        const staged = invokeStaged("get_storage_data", {}, async () => undefined);
        if (what.startsWith("the rest")) await expect(staged).rejects.toBe(unread);
        else await expect((await staged).later?.list).rejects.toBe(unread);
        await expect(invoke("x")).resolves.toBe(2);
      });
    });
  });

  describe("in workers, where the page has them", () => {
    // A worker as the page sees one: what it does with each address it is
    // sent is the test's to say.
    type Behaviour = (worker: FakeWorker, address: string) => void;
    let behaviour: Behaviour;
    const workers: FakeWorker[] = [];
    class FakeWorker {
      onmessage: ((event: MessageEvent) => void) | null = null;
      onerror: ((event: Event) => void) | null = null;
      read: string[] = [];
      terminated = false;
      // Set once its test is over: a reply it still owes that test goes nowhere.
      retired = false;
      // Set when its script could not run: it says so once, and reads nothing.
      dead = false;
      // Parts sent and not yet answered, and the most there ever were.
      reading = 0;
      mostReading = 0;
      // For each answer, how many parts the page sent it before taking the answer in.
      sentOnAnswer: number[] = [];
      constructor() {
        workers.push(this);
      }
      postMessage(message: { address: string }) {
        this.read.push(message.address);
        if (this.dead) return;
        this.reading += 1;
        this.mostReading = Math.max(this.mostReading, this.reading);
        setTimeout(() => {
          if (!this.retired) behaviour(this, message.address);
        }, 0);
      }
      answer(data: unknown) {
        this.reading -= 1;
        const sent = this.read.length;
        this.onmessage?.(new MessageEvent("message", { data }));
        this.sentOnAnswer.push(this.read.length - sent);
      }
      fail() {
        this.dead = true;
        this.onerror?.(new Event("error", { cancelable: true }));
      }
      terminate() {
        this.terminated = true;
      }
    }
    const partText: Record<string, string> = {
      "/.answer/4": '{"ok":true,"value":"le',
      "/.answer/5": "ída por el ",
      "/.answer/6": 'worker"}',
    };

    beforeEach(() => {
      workers.length = 0;
      vi.stubGlobal("Worker", FakeWorker);
      vi.stubGlobal("fetch", async (address: string) => {
        fetched.push(address);
        return served('{"ok":true,"value":"leída por la página"}');
      });
    });
    afterEach(() => {
      for (const worker of workers) worker.retired = true;
    });

    it("reads each part in a worker of its own, and all of them end", async () => {
      behaviour = (worker, address) => worker.answer({ text: partText[address] });
      replyWith(['{"fetch":["/.answer/4","/.answer/5","/.answer/6"]}']);
      await expect(invoke("get_storage_data")).resolves.toBe("leída por el worker");
      expect(workers.map((worker) => worker.read)).toEqual([
        ["/.answer/4"],
        ["/.answer/5"],
        ["/.answer/6"],
      ]);
      expect(workers.every((worker) => worker.terminated)).toBe(true);
      expect(fetched).toEqual([]);
    });

    // A list in ten parts after the rest of the answer, which the page reads
    // itself: two for each worker.
    const marker = "\u0000parked:0123456789abcdef";
    const listParts: Record<string, string> = {
      "/.answer/10": JSON.stringify({ ok: true, value: { sessions: marker } }),
    };
    for (let part = 1; part <= 10; part++) {
      listParts[`/.answer/${10 + part}`] = JSON.stringify([part * 2 - 1, part * 2]);
    }
    const listReply = JSON.stringify({ fetch: Object.keys(listParts), splice: marker });
    // What the page reads itself: the rest of the answer, and the parts of a
    // worker that could not run.
    const serveListParts = () =>
      vi.stubGlobal("fetch", async (address: string) => {
        fetched.push(address);
        return served(listParts[address]);
      });
    const wholeList = { sessions: Array.from({ length: 20 }, (_, i) => i + 1) };

    it("deals more parts than workers to five in turn, each reading one part at a time", async () => {
      // Answered once all five workers are reading, each later part sooner,
      // so an order kept only by chance would show.
      const reading: [FakeWorker, string][] = [];
      const partNumber = (address: string) => Number(address.slice(9));
      behaviour = (worker, address) => {
        reading.push([worker, address]);
        if (reading.length < 5) return;
        const latestFirst = reading.splice(0).sort(([, a], [, b]) => partNumber(b) - partNumber(a));
        for (const [reader, part] of latestFirst) reader.answer({ text: listParts[part] });
      };
      serveListParts();
      replyWith([listReply]);
      await expect(invoke("get_storage_data")).resolves.toEqual(wholeList);
      expect(workers.map((worker) => worker.read)).toEqual([
        ["/.answer/11", "/.answer/16"],
        ["/.answer/12", "/.answer/17"],
        ["/.answer/13", "/.answer/18"],
        ["/.answer/14", "/.answer/19"],
        ["/.answer/15", "/.answer/20"],
      ]);
      expect(workers.map((worker) => worker.mostReading)).toEqual([1, 1, 1, 1, 1]);
      // Each worker has its next part before the page parses the one it sent.
      expect(workers.map((worker) => worker.sentOnAnswer)).toEqual([
        [1, 0],
        [1, 0],
        [1, 0],
        [1, 0],
        [1, 0],
      ]);
      expect(workers.every((worker) => worker.terminated)).toBe(true);
      expect(fetched).toEqual(["/.answer/10"]);
    });

    it("reads on the page the parts of a worker that failed while an earlier answer was read", async () => {
      let release: (() => void) | null = null;
      behaviour = (worker, address) => {
        if (address !== "/.answer/1") worker.answer({ text: listParts[address] });
        else release = () => worker.answer({ text: '{"ok":true,"value":"primera"}' });
      };
      serveListParts();
      replyWith(['{"fetch":"/.answer/1"}', listReply]);
      const first = invoke("get_storage_data");
      const second = invoke("get_storage_data");
      // The first answer's worker is reading, and the second answer's readers
      // are up, waiting for the first to be handed over.
      await vi.waitFor(() => {
        expect(release).not.toBeNull();
        expect(workers).toHaveLength(6);
      });
      expect(workers.slice(1).map((worker) => worker.read)).toEqual([[], [], [], [], []]);
      workers[2].fail();
      release!();
      await expect(first).resolves.toBe("primera");
      await expect(second).resolves.toEqual(wholeList);
      expect(fetched).toEqual(["/.answer/10", "/.answer/12", "/.answer/17"]);
      expect(workers[2].read).toEqual([]);
    });

    it("says so when a worker could not read a later part, and the next call goes on", async () => {
      behaviour = (worker, address) =>
        worker.answer(address === "/.answer/15" ? { failed: true } : { text: listParts[address] });
      serveListParts();
      replyWith([listReply, '{"ok":true,"value":2}']);
      await expect(invoke("get_storage_data")).rejects.toBe(
        "La respuesta del anfitrión para get_storage_data no se pudo leer",
      );
      expect(workers.every((worker) => worker.terminated)).toBe(true);
      await expect(invoke("x")).resolves.toBe(2);
    });

    it("reads on the page every part of a worker whose script could not run", async () => {
      behaviour = (worker, address) =>
        worker === workers[1] ? worker.fail() : worker.answer({ text: listParts[address] });
      serveListParts();
      replyWith([listReply]);
      await expect(invoke("get_storage_data")).resolves.toEqual(wholeList);
      expect(fetched).toEqual(["/.answer/10", "/.answer/12", "/.answer/17"]);
      // The failed worker was sent its first part only.
      expect(workers[1].read).toEqual(["/.answer/12"]);
      expect(workers.every((worker) => worker.terminated)).toBe(true);
    });

    it("reads on the page a part whose worker could not run", async () => {
      behaviour = (worker) => worker.fail();
      replyWith(['{"fetch":"/.answer/4"}']);
      await expect(invoke("get_storage_data")).resolves.toBe("leída por la página");
      expect(fetched).toEqual(["/.answer/4"]);
      expect(workers.every((worker) => worker.terminated)).toBe(true);
    });

    it("says so when a worker could not read its part, and the next call goes on", async () => {
      behaviour = (worker, address) =>
        worker.answer(address === "/.answer/5" ? { failed: true } : { text: partText[address] });
      replyWith(['{"fetch":["/.answer/4","/.answer/5","/.answer/6"]}', '{"ok":true,"value":2}']);
      await expect(invoke("get_storage_data")).rejects.toBe(
        "La respuesta del anfitrión para get_storage_data no se pudo leer",
      );
      expect(workers.every((worker) => worker.terminated)).toBe(true);
      // A small answer starts no worker.
      await expect(invoke("x")).resolves.toBe(2);
      expect(workers).toHaveLength(3);
    });
  });
});
