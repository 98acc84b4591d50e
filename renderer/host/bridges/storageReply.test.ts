import { afterEach, describe, expect, it, vi } from "vitest";
import { readStorageReply } from "./storageReply";
import type { StorageData } from "../../model/types";

// The answer text as the host writes it: fields in a fixed order, the
// document spliced in as compact JSON.
function hostAnswer(document: object, path: string, fallback = false): string {
  return (
    '{"ok":true,"value":{"success":true,"data":' +
    JSON.stringify(document) +
    `,"isFallback":${fallback},"storagePath":${JSON.stringify(path)}}}`
  );
}

const document = {
  schemaVersion: 2,
  sessions: [{ id: "s1", note: 'dijo ,"isFallback":true y "adiós" 🎉\u2028' }],
  isFallback: "a key of the document that looks like the answer's",
  activeTimer: null,
};

afterEach(() => vi.restoreAllMocks());

describe("readStorageReply", () => {
  it.each([
    { name: "plain path", reply: hostAnswer(document, "/home/ana/.local/share/quillmet.json") },
    { name: "fallback folder", reply: hostAnswer(document, "/tmp/x.json", true) },
    {
      name: "path that mimics the answer",
      reply: hostAnswer(document, 'a\\,"isFallback":true}}"'),
    },
    { name: "empty document", reply: hostAnswer({}, "") },
    {
      name: "failed save",
      reply:
        '{"ok":true,"value":{"success":false,"error":"Disco lleno","isFallback":false,"storagePath":""}}',
    },
  ])("gives what parsing the whole answer gives: $name", ({ reply }) => {
    const answer = readStorageReply("save_storage_data", reply);
    const expected = JSON.parse(reply).value;
    expect({ ...answer }).toEqual(expected);
    expect(JSON.parse(JSON.stringify(answer))).toEqual(expected);
  });

  it("parses the document only when it is read, and once", () => {
    const text = JSON.stringify(document);
    const parse = vi.spyOn(JSON, "parse");
    const answer = readStorageReply("save_storage_data", hostAnswer(document, "/d/q.json"));
    expect(answer).toMatchObject({ success: true, isFallback: false, storagePath: "/d/q.json" });
    expect(parse.mock.calls.some(([input]) => input === text)).toBe(false);

    expect(answer.data).toEqual(document);
    expect(answer.data).toBe(answer.data);
    expect(parse.mock.calls.filter(([input]) => input === text)).toHaveLength(1);
  });

  it("gives a value set in place of the document, never the text parsed later", () => {
    const text = JSON.stringify(document);
    const parse = vi.spyOn(JSON, "parse");
    const answer = readStorageReply("save_storage_data", hostAnswer(document, "/d/q.json"));
    const replacement = { ...document, sessions: [] } as unknown as StorageData;
    answer.data = replacement;
    expect(answer.data).toBe(replacement);
    expect({ ...answer }.data).toBe(replacement);
    expect(parse.mock.calls.some(([input]) => input === text)).toBe(false);
  });

  it("reads objects from the fake host and rejects refusals and garbage as invoke does", () => {
    const answer = { success: true, data: document, isFallback: false, storagePath: "" };
    expect(readStorageReply("get_storage_data", { ok: true, value: answer })).toEqual(answer);
    expect(() =>
      readStorageReply("save_storage_data", '{"ok":false,"error":"no permitido"}'),
    ).toThrow("no permitido");
    expect(() =>
      readStorageReply("save_storage_data", '{"ok":true,"value":{"success":true,"data":{'),
    ).toThrow("Respuesta no válida del anfitrión para save_storage_data");
  });
});
