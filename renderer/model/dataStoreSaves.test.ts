import { describe, expect, it } from "vitest";
import { createDataStore, importSaveFailedText, notLoadedText, saveFailedText } from "./dataStore";
import { defaultStorageData } from "./defaults";
import type { Session, StorageResponse } from "./types";

const session = (id: string): Session => ({
  id,
  projectId: "proj-deepwork",
  startedAt: "2026-12-14T09:00:00.000Z",
  endedAt: "2026-12-14T09:25:00.000Z",
  durationSec: 1500,
  type: "pomodoro",
});

/**
 * A storage whose save answers wait until the test releases them, so a test
 * can act while a save is under way. Saves are answered in the order sent.
 */
function heldStorage(
  document = { ...defaultStorageData(), sessions: [session("a"), session("b")] },
) {
  const saves: Record<string, unknown>[] = [];
  const waiting: ((response: StorageResponse) => void)[] = [];
  return {
    saves,
    api: {
      getStorageData: async (): Promise<StorageResponse> => ({
        success: true,
        data: structuredClone(document),
        storagePath: "/datos/quillmet.json",
      }),
      saveStorageData: (data: object) => {
        saves.push(structuredClone(data) as Record<string, unknown>);
        return new Promise<StorageResponse>((resolve) => waiting.push(resolve));
      },
    },
    answerNext(response: StorageResponse) {
      const next = waiting.shift();
      if (!next) throw new Error("no save is waiting");
      next(response);
    },
  };
}

async function loaded(storage: ReturnType<typeof heldStorage>) {
  const store = createDataStore({ storage: storage.api, now: () => 1_700_000_000_000 });
  await store.getState().loadData();
  return store;
}

const ids = (sessions: readonly Session[]) => sessions.map((kept) => kept.id);
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("saveImportedDocument", () => {
  const imported = {
    schemaVersion: 2,
    projects: [],
    tasks: [],
    sessions: [session("imported")],
    presets: [],
    settings: { dailyGoalMin: 60, colorTheme: "nope" },
    activeTimer: null,
    extra: true,
  };

  it("holds the imported document from the moment it is saved, so a later save carries it", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const saving = store.getState().saveImportedDocument(imported);
    expect(ids(store.getState().sessions)).toEqual(["imported"]);
    expect(store.getState().settings).toMatchObject({ dailyGoalMin: 60, colorTheme: "aurora" });

    // A session recorded before the import's answer arrives is saved on top of the import.
    void store.getState().addSession({ ...session("x"), id: undefined });
    storage.answerNext({ success: true, storagePath: "/datos/quillmet.json" });
    expect(await saving).toMatchObject({ success: true });
    storage.answerNext({ success: true });
    await flush();
    expect(storage.saves[0]).toEqual(imported);
    expect(ids(storage.saves[1].sessions as Session[])).toEqual([
      expect.stringMatching(/^sess_/),
      "imported",
    ]);
    expect(store.getState().error).toBeNull();
  });

  it("puts the records back when the save fails, and reports the storage's text", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const before = store.getState();
    const saving = store.getState().saveImportedDocument(imported);
    storage.answerNext({ success: false, error: "Disco lleno" });
    expect(await saving).toMatchObject({ success: false, error: "Disco lleno" });
    const after = store.getState();
    expect(after.sessions).toBe(before.sessions);
    expect(after.settings).toBe(before.settings);
    expect(after.error).toBe("Disco lleno");
  });

  it("gives its own text for a failure without one", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const saving = store.getState().saveImportedDocument(imported);
    storage.answerNext({ success: false });
    expect(await saving).toMatchObject({ success: false, error: importSaveFailedText });
  });

  it("refuses to save over records it never loaded", async () => {
    const storage = heldStorage();
    const store = createDataStore({ storage: storage.api });
    expect(await store.getState().saveImportedDocument(imported)).toEqual({
      success: false,
      error: notLoadedText,
    });
    expect(storage.saves).toEqual([]);
  });
});

describe("clearSessions", () => {
  it("empties the history and reports the save's success", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const clearing = store.getState().clearSessions();
    expect(store.getState().sessions).toEqual([]);
    storage.answerNext({ success: true });
    expect(await clearing).toBe(true);
    expect(storage.saves[0].sessions).toEqual([]);
    expect(storage.saves[0].projects).toEqual(defaultStorageData().projects);
  });

  it("keeps the sessions when the save fails, behind any recorded meanwhile", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const clearing = store.getState().clearSessions();
    void store.getState().addSession({ ...session("x"), id: undefined });
    storage.answerNext({ success: false });
    expect(await clearing).toBe(false);
    expect(store.getState().error).toBe(saveFailedText);
    expect(ids(store.getState().sessions)).toEqual([expect.stringMatching(/^sess_/), "a", "b"]);
  });

  it("brings the same list back when nothing changed meanwhile", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const sessions = store.getState().sessions;
    const clearing = store.getState().clearSessions();
    storage.answerNext({ success: false, error: "Sin permiso" });
    expect(await clearing).toBe(false);
    expect(store.getState().sessions).toBe(sessions);
    expect(store.getState().error).toBe("Sin permiso");
  });
});
