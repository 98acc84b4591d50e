// The storage bridge against answers in the host's own text form, which the
// fake host (answering objects) does not produce.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HostMessage } from "../host";
import { storageBridge } from "./storageBridge";

const path = "/home/ana/.local/share/app.quillmet.Quillmet/quillmet.json";
const document = { schemaVersion: 2, sessions: [{ id: "s1", note: "adiós 🎉" }] };
const withDocument = `{"ok":true,"value":{"success":true,"data":${JSON.stringify(document)},"isFallback":false,"storagePath":${JSON.stringify(path)}}}`;

let replies: unknown[];
let posted: HostMessage[];

beforeEach(() => {
  replies = [];
  posted = [];
  window.webkit = {
    messageHandlers: {
      quillmet: {
        postMessage: (message) => {
          posted.push(message);
          return Promise.resolve(replies.shift());
        },
      },
    },
  };
});
afterEach(() => {
  delete window.webkit;
  vi.restoreAllMocks();
});

describe("saveStorageDataWithoutDocument", () => {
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
    const parse = vi.spyOn(JSON, "parse");
    const answer = await storageBridge.saveStorageDataWithoutDocument({ activeTimer: null });
    expect(posted).toEqual([
      { cmd: "save_storage_data", args: { data: { activeTimer: null }, includeData: false } },
    ]);
    expect(answer).toEqual(outcome);
    expect("data" in answer).toBe(false);
    expect(parse.mock.calls.some(([text]) => text === JSON.stringify(document))).toBe(false);
  });

  it("rejects with the plain text of a refusal and of an answer that is no envelope", async () => {
    replies.push('{"ok":false,"error":"Command save_storage_data not allowed by ACL"}', "null");
    await expect(storageBridge.saveStorageDataWithoutDocument({})).rejects.toBe(
      "Command save_storage_data not allowed by ACL",
    );
    await expect(storageBridge.saveStorageDataWithoutDocument({})).rejects.toBe(
      "Respuesta no válida del anfitrión para save_storage_data",
    );
  });
});

describe("saveStorageData", () => {
  it("still answers with the whole document", async () => {
    replies.push(withDocument);
    const answer = await storageBridge.saveStorageData({ activeTimer: null });
    expect(posted[0].args).toEqual({ data: { activeTimer: null } });
    expect(answer).toEqual({ success: true, data: document, isFallback: false, storagePath: path });
  });
});
