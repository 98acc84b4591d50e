// The fake storage must merge as the host does, or page tests would pass
// against behaviour the program does not have.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invoke } from "../host/host";
import { storageBridge } from "../host/bridges/storageBridge";
import { installFakeHost, type FakeHost } from "./fakeHost";
import { installFakeStorage, mergeStorageData } from "./fakeStorage";

describe("mergeStorageData", () => {
  it.each([
    [
      "settings key by key",
      { settings: { theme: "light", sound: true }, tasks: [1] },
      { settings: { theme: "dark" } },
      { settings: { theme: "dark", sound: true }, tasks: [1] },
    ],
    [
      "other keys replaced whole",
      { tasks: [1, 2], activeTimer: { a: 1, b: 2 } },
      { tasks: [], activeTimer: { a: 3 } },
      { tasks: [], activeTimer: { a: 3 } },
    ],
    [
      "settings created when missing",
      { tasks: [] },
      { settings: { theme: "dark" } },
      { tasks: [], settings: { theme: "dark" } },
    ],
    [
      "settings null replacing them",
      { settings: { a: 1 } },
      { settings: null },
      { settings: null },
    ],
    ["settings into a non-object", { settings: 5 }, { settings: { a: 1 } }, { settings: { a: 1 } }],
    ["an incoming array ignored", { tasks: [1] }, [{ tasks: [] }], { tasks: [1] }],
    ["an incoming null ignored", { tasks: [1] }, null, { tasks: [1] }],
  ])("%s", (_label, current, incoming, expected) => {
    const document = structuredClone(current) as Record<string, unknown>;
    mergeStorageData(document, incoming);
    expect(document).toEqual(expected);
  });
});

describe("installFakeStorage", () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => host.uninstall());

  it("answers loads and saves with the whole merged document", async () => {
    const storage = installFakeStorage(host, { document: { settings: { a: 1 }, keep: true } });
    const saved = await invoke("save_storage_data", { data: { settings: { b: 2 } } });
    expect(saved).toMatchObject({
      success: true,
      data: { settings: { a: 1, b: 2 }, keep: true, schemaVersion: 2 },
    });
    expect((await storageBridge.getStorageData()).data).toEqual(storage.document());
    expect(storage.saves()).toEqual([{ settings: { b: 2 } }]);
  });

  it("leaves the document out of a save that asks for no answer document", async () => {
    const storage = installFakeStorage(host, {
      document: { tasks: [1] },
      storagePath: "/d/q.json",
    });
    const saved = await storageBridge.saveStorageData({ activeTimer: null });
    expect(saved).toEqual({ success: true, isFallback: false, storagePath: "/d/q.json" });
    expect(storage.document()).toEqual({ tasks: [1], activeTimer: null, schemaVersion: 2 });
  });

  it("answers failures without changing the document and refuses calls when asked", async () => {
    const storage = installFakeStorage(host, { document: { tasks: [1] } });
    storage.answerFailure("Disco lleno");
    await expect(storageBridge.saveStorageData({ tasks: [] })).resolves.toMatchObject({
      success: false,
      error: "Disco lleno",
    });
    expect(storage.document()).toEqual({ tasks: [1] });
    storage.answerFailure(null);
    storage.refuseCalls("Command save_storage_data not allowed by ACL");
    await expect(storageBridge.saveStorageData({ tasks: [] })).rejects.toBe(
      "Command save_storage_data not allowed by ACL",
    );
  });
});
