// The fake storage must merge as the host does, or page tests would pass
// against behaviour the program does not have.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invoke } from "../host/host";
import { storageBridge } from "../host/bridges/storageBridge";
import { installFakeHost, type FakeHost } from "./fakeHost";
import {
  applySteps,
  installFakeStorage,
  mergeStorageData,
  staleChangesText,
  storedDocument,
} from "./fakeStorage";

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
    const saved = await storageBridge.saveStorageData({ data: { activeTimer: null } });
    expect(saved).toEqual({
      success: true,
      isFallback: false,
      storagePath: "/d/q.json",
      revisions: { tasks: "h1-tasks" },
    });
    expect(storage.document()).toEqual({ tasks: [1], activeTimer: null, schemaVersion: 2 });
  });

  it("answers failures without changing the document and refuses calls when asked", async () => {
    const storage = installFakeStorage(host, { document: { tasks: [1] } });
    storage.answerFailure("Disco lleno");
    await expect(storageBridge.saveStorageData({ data: { tasks: [] } })).resolves.toMatchObject({
      success: false,
      error: "Disco lleno",
    });
    expect(storage.document()).toEqual({ tasks: [1] });
    storage.answerFailure(null);
    storage.refuseCalls("Command save_storage_data not allowed by ACL");
    await expect(storageBridge.saveStorageData({ data: { tasks: [] } })).rejects.toBe(
      "Command save_storage_data not allowed by ACL",
    );
  });
});

describe("applySteps", () => {
  it.each<[string, unknown[], unknown, unknown]>([
    ["a record put in front", ["a", "b"], [{ removed: [], added: [[0, "x"]] }], ["x", "a", "b"]],
    ["an edit in place", ["a", "b", "c"], [{ removed: [1], added: [[1, "B"]] }], ["a", "B", "c"]],
    ["a deletion", ["a", "b", "c"], [{ removed: [0, 2], added: [] }], ["b"]],
    [
      "steps one after another, the kept records filling the free places",
      ["a", "b"],
      [
        { removed: [0], added: [[1, "x"]] },
        {
          removed: [],
          added: [
            [0, "y"],
            [3, "z"],
          ],
        },
      ],
      ["y", "b", "x", "z"],
    ],
    ["a removed position out of range", ["a"], [{ removed: [1], added: [] }], "string"],
    ["removed positions not ascending", ["a", "b"], [{ removed: [1, 0], added: [] }], "string"],
    ["an added position past the end", ["a"], [{ removed: [], added: [[2, "x"]] }], "string"],
    ["a position that is no whole number", ["a"], [{ removed: [0.5], added: [] }], "string"],
    ["a step that is no step", ["a"], [{ removed: [] }], "string"],
  ])("%s", (_label, list, steps, expected) => {
    const made = applySteps(list, steps);
    if (expected === "string") expect(made).toEqual(expect.any(String));
    else expect(made).toEqual(expected);
  });
});

describe("storedDocument", () => {
  const change = (base: string, steps: unknown[]) => ({
    sessions: { base, revision: "pab-1", steps },
  });

  it("applies a change from the list it holds and names the list by the change's revision", () => {
    const stored = storedDocument({ sessions: ["a"], tasks: [] });
    const outcome = stored.save({
      data: { tasks: ["t"] },
      revisions: { tasks: "pab-2" },
      changes: change("h1-sessions", [{ removed: [], added: [[0, "x"]] }]),
    });
    expect(outcome).toEqual({ success: true });
    expect(stored.document()).toMatchObject({ sessions: ["x", "a"], tasks: ["t"] });
    expect(stored.revisions()).toEqual({ sessions: "pab-1", tasks: "pab-2" });
  });

  it.each([
    [
      "a stale base",
      change("h0-sessions", []),
      { success: false, error: staleChangesText, staleChanges: ["sessions"] },
    ],
    [
      "malformed steps",
      change("h1-sessions", [{ removed: [3], added: [] }]),
      { success: false, error: expect.any(String) },
    ],
  ])("refuses %s and changes nothing, what data carries included", (_label, changes, answer) => {
    const stored = storedDocument({ sessions: ["a"], tasks: [] });
    expect(stored.save({ data: { tasks: ["t"] }, changes })).toEqual(answer);
    expect(stored.document()).toEqual({ sessions: ["a"], tasks: [] });
    expect(stored.revisions()).toEqual({ sessions: "h1-sessions", tasks: "h1-tasks" });
  });

  it("refuses a key both whole and as a change", () => {
    const stored = storedDocument({ sessions: ["a"] });
    const outcome = stored.save({ data: { sessions: [] }, changes: change("h1-sessions", []) });
    expect(outcome.success).toBe(false);
    expect(stored.document()).toEqual({ sessions: ["a"] });
  });
});
