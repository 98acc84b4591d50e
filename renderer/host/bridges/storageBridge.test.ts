// The storage bridge against answers in the host's own text form, which the
// fake host (answering objects) does not produce.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deflateRawSync } from "node:zlib";
import type { HostMessage } from "../host";
import type { StorageSaveRequest } from "../../model/types";
import { installMessageHandler } from "../../test/fakeHost";
import { storageBridge } from "./storageBridge";

const path = "/home/ana/.local/share/app.quillmet.Quillmet/quillmet.json";
const document = { schemaVersion: 2, sessions: [{ id: "s1", note: "adiós 🎉" }] };
const withDocument = `{"ok":true,"value":{"success":true,"data":${JSON.stringify(document)},"isFallback":false,"storagePath":${JSON.stringify(path)}}}`;

let replies: unknown[];
let posted: HostMessage[];

beforeEach(() => {
  replies = [];
  posted = [];
  installMessageHandler((message) => {
    posted.push(message);
    return replies.shift();
  });
});
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe("saveStorageData", () => {
  it.each([
    {
      name: "the host's answer without the document",
      reply: `{"ok":true,"value":{"success":true,"isFallback":true,"storagePath":${JSON.stringify(path)}}}`,
      outcome: { success: true, isFallback: true, storagePath: path },
    },
    {
      name: "a document sent anyway, dropped",
      reply: withDocument,
      outcome: { success: true, isFallback: false, storagePath: path },
    },
    {
      name: "a failed save",
      reply: `{"ok":true,"value":{"success":false,"error":"Disco lleno","isFallback":false,"storagePath":""}}`,
      outcome: { success: false, error: "Disco lleno", isFallback: false, storagePath: "" },
    },
  ])("asks for no document and answers the outcome: $name", async ({ reply, outcome }) => {
    replies.push(reply);
    const answer = await storageBridge.saveStorageData({ data: { activeTimer: null } });
    expect(posted).toEqual([
      { cmd: "save_storage_data", args: { data: { activeTimer: null }, includeData: false } },
    ]);
    expect(answer).toEqual(outcome);
    expect("data" in answer).toBe(false);
  });

  it("sends the changes and the lists' revisions, and answers what the host says of its lists", async () => {
    const changes: StorageSaveRequest["changes"] = {
      sessions: {
        base: "h1",
        revision: "pab-2",
        steps: [{ removed: [], added: [[0, { id: "s" }]] }],
      },
    };
    replies.push(
      `{"ok":true,"value":{"success":false,"error":"Los cambios no parten de los datos guardados","revisions":{"sessions":"h2"},"staleChanges":["sessions"]}}`,
    );
    const answer = await storageBridge.saveStorageData({
      data: { tasks: [] },
      changes,
      revisions: { tasks: "pab-1" },
    });
    expect(posted).toEqual([
      {
        cmd: "save_storage_data",
        args: { data: { tasks: [] }, includeData: false, changes, revisions: { tasks: "pab-1" } },
      },
    ]);
    expect(answer).toMatchObject({ revisions: { sessions: "h2" }, staleChanges: ["sessions"] });
  });

  it("rejects with the plain text of a refusal and of an answer that is no envelope", async () => {
    replies.push('{"ok":false,"error":"Command save_storage_data not allowed by ACL"}', "null");
    await expect(storageBridge.saveStorageData({ data: {} })).rejects.toBe(
      "Command save_storage_data not allowed by ACL",
    );
    await expect(storageBridge.saveStorageData({ data: {} })).rejects.toBe(
      "Respuesta no válida del anfitrión para save_storage_data",
    );
  });
});

describe("getStorageData", () => {
  it("answers the host's text with its document, and rejects a refusal with its text", async () => {
    replies.push(withDocument, '{"ok":false,"error":"Command get_storage_data not found"}');
    await expect(storageBridge.getStorageData()).resolves.toEqual({
      success: true,
      data: document,
      isFallback: false,
      storagePath: path,
    });
    expect(posted[0]).toEqual({ cmd: "get_storage_data", args: {} });
    await expect(storageBridge.getStorageData()).rejects.toBe("Command get_storage_data not found");
  });
});

describe("getStorageDataInStages", () => {
  // A document whose longest list the host sent after the rest, as parts
  // served at addresses of the page's own scheme.
  const marker = "\u0000parked:9";
  const served = (text: string) => new Response(deflateRawSync(Buffer.from(text, "utf8")));
  function answerInParts(data: Record<string, unknown>, lists: unknown[][]) {
    const parts: Record<string, string> = {
      "/.answer/1": JSON.stringify({
        ok: true,
        value: { success: true, data, isFallback: false, storagePath: path },
      }),
    };
    lists.forEach((list, at) => (parts[`/.answer/${at + 2}`] = JSON.stringify(list)));
    vi.stubGlobal("fetch", async (address: string) => served(parts[address]));
    replies.push(JSON.stringify({ fetch: Object.keys(parts), splice: marker }));
  }
  afterEach(() => vi.unstubAllGlobals());

  it("answers without a record list that came later, and gives that list once let", async () => {
    answerInParts({ schemaVersion: 2, sessions: marker, tasks: [{ id: "t" }] }, [
      [{ id: "s1" }],
      [{ id: "s2" }],
    ]);
    const asked = vi.fn(async () => undefined);
    const { response, later } = await storageBridge.getStorageDataInStages(asked);
    expect(response).toEqual({
      success: true,
      data: { schemaVersion: 2, tasks: [{ id: "t" }] },
      isFallback: false,
      storagePath: path,
    });
    expect(later?.key).toBe("sessions");
    await expect(later?.list).resolves.toEqual([{ id: "s1" }, { id: "s2" }]);
    expect(asked).toHaveBeenCalledTimes(1);
  });

  it("answers whole when the list stood anywhere but a record list, never waiting for the caller", async () => {
    answerInParts({ sessions: [], settings: { blockedApps: marker } }, [["a"], ["b"]]);
    const asked = vi.fn(() => new Promise<void>(() => undefined));
    await expect(storageBridge.getStorageDataInStages(asked)).resolves.toEqual({
      response: {
        success: true,
        data: { sessions: [], settings: { blockedApps: ["a", "b"] } },
        isFallback: false,
        storagePath: path,
      },
      later: null,
    });
    expect(asked).not.toHaveBeenCalled();
  });

  it("answers a document in one piece whole", async () => {
    replies.push(withDocument);
    await expect(storageBridge.getStorageDataInStages(async () => undefined)).resolves.toEqual({
      response: { success: true, data: document, isFallback: false, storagePath: path },
      later: null,
    });
  });
});
