import { describe, expect, it } from "vitest";
import { createDataStore, importSaveFailedText, notLoadedText } from "./dataStore";
import { defaultStorageData } from "./defaults";
import type { ActiveTimer, Session, StorageResponse, StorageSaveOutcome } from "./types";

const session = (id: string): Session => ({
  id,
  projectId: "proj-deepwork",
  startedAt: "2026-12-14T09:00:00.000Z",
  endedAt: "2026-12-14T09:25:00.000Z",
  durationSec: 1500,
  type: "pomodoro",
});

type Waiting = { resolve(response: StorageSaveOutcome): void; reject(reason: unknown): void };

/**
 * A storage whose save answers wait until the test releases them, so a test
 * can act while a save is under way. Saves are answered in the order sent.
 */
function heldStorage(
  document: Record<string, unknown> = {
    ...defaultStorageData(),
    sessions: [session("a"), session("b")],
  },
) {
  const saves: Record<string, unknown>[] = [];
  const waiting: Waiting[] = [];
  const next = () => {
    const first = waiting.shift();
    if (!first) throw new Error("no save is waiting");
    return first;
  };
  return {
    saves,
    api: {
      getStorageData: async (): Promise<StorageResponse> => ({
        success: true,
        data: structuredClone(document) as never,
        storagePath: "/datos/quillmet.json",
      }),
      saveStorageData: (data: object) => {
        saves.push(structuredClone(data) as Record<string, unknown>);
        return new Promise<StorageSaveOutcome>((resolve, reject) =>
          waiting.push({ resolve, reject }),
        );
      },
    },
    answerNext(response: StorageSaveOutcome) {
      next().resolve(response);
    },
    refuseNext(text: string) {
      next().reject(text);
    },
    /** The top-level members each save carried, sorted. */
    carried: () => saves.map((save) => Object.keys(save).sort()),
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

  it("is followed by saves of what changed since, and of the settings the host merged", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const saving = store.getState().saveImportedDocument(imported);
    storage.answerNext(ok);
    await saving;
    const adding = store.getState().addTask({ title: "Uno" });
    storage.answerNext(ok);
    await adding;
    // The host laid the imported settings over its own, unknown colour theme
    // and all; the page's settings go whole once, the imported lists stay.
    expect(storage.carried()[1]).toEqual(["settings", "tasks"]);
    expect(storage.saves[1].settings).toMatchObject({ dailyGoalMin: 60, colorTheme: "aurora" });
    const listsOnly = store.getState().saveImportedDocument({ sessions: [session("otra")] });
    storage.answerNext(ok);
    await listsOnly;
    const archiving = store.getState().archiveProject("proj-study");
    storage.answerNext(ok);
    await archiving;
    expect(storage.carried().slice(2)).toEqual([["sessions"], ["projects"]]);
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
    expect(storage.saves).toEqual([{ sessions: [] }]);
  });

  it("keeps the sessions when the save fails, behind any recorded meanwhile, and writes them back", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const clearing = store.getState().clearSessions();
    const adding = store.getState().addSession({ ...session("x"), id: undefined });
    storage.answerNext({ success: false });
    await flush();
    const kept = [expect.stringMatching(/^sess_/), "a", "b"];
    expect(ids(store.getState().sessions)).toEqual(kept);
    // The session's own save went out with the emptied history under it, so
    // the whole history follows it at once.
    storage.answerNext({ success: true });
    await adding;
    storage.answerNext({ success: true });
    expect(await clearing).toBe(false);
    expect(storage.saves.map((save) => ids(save.sessions as Session[]))).toEqual([
      [],
      [kept[0]],
      kept,
    ]);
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

const ok: StorageSaveOutcome = { success: true, storagePath: "/datos/quillmet.json" };
const timer = (lastHeartbeat: number): ActiveTimer => ({
  type: "pomodoro",
  status: "running",
  startedTimestamp: 1_700_000_000_000,
  accumulatedElapsedSec: 0,
  targetDurationSec: 1500,
  projectId: "proj-deepwork",
  distractions: [],
  blockerWarnings: 0,
  presetId: "preset-classic",
  currentCycle: 1,
  note: "",
  lastHeartbeat,
});

describe("a save carries the members that changed", () => {
  it("sends the settings whole, with the keys the page does not know, for a change of one", async () => {
    const storage = heldStorage({ ...defaultStorageData(), settings: { futureKey: [1] } });
    const store = await loaded(storage);
    const saving = store.getState().updateSettings({ dailyGoalMin: 90 });
    storage.answerNext(ok);
    await saving;
    expect(storage.saves).toEqual([{ settings: store.getState().settings }]);
    expect(storage.saves[0].settings).toMatchObject({ dailyGoalMin: 90, futureKey: [1] });
  });

  it("sends no record list for a change that left it as it was", async () => {
    const storage = heldStorage({
      ...defaultStorageData(),
      tasks: [{ id: "t1", title: "Uno", order: 0 }],
      sessions: [session("a")],
      activeTimer: timer(1),
    });
    const store = await loaded(storage);
    // No session and not the timer name the task.
    const deleting = store.getState().deleteTask("t1");
    storage.answerNext(ok);
    await deleting;
    // Nor does an edit of a session that does not exist send the history.
    const editing = store.getState().updateSession("nadie", { note: "x" });
    storage.answerNext(ok);
    await editing;
    expect(storage.carried()).toEqual([["tasks"], []]);
  });

  it("writes what the store shows for a stored member it read otherwise", async () => {
    const storage = heldStorage({ ...defaultStorageData(), projects: "ninguno", activeTimer: 7 });
    const store = await loaded(storage);
    const adding = store.getState().addPreset({
      name: "Mío",
      workMin: 40,
      shortBreakMin: 8,
      longBreakMin: 20,
      cycles: 3,
    });
    storage.answerNext(ok);
    await adding;
    expect(storage.saves[0]).toMatchObject({ projects: [], activeTimer: null });
    expect(storage.carried()).toEqual([["activeTimer", "presets", "projects"]]);
  });
});

describe("a failed save", () => {
  const outcomes: [string, (storage: ReturnType<typeof heldStorage>) => void][] = [
    [
      "answered with failure",
      (storage) => storage.answerNext({ success: false, error: "Disco lleno" }),
    ],
    [
      "refused by the shell",
      (storage) => storage.refuseNext("Command save_storage_data not allowed"),
    ],
  ];

  it.each(outcomes)(
    "%s: its members go again with each save until one succeeds",
    async (_label, fail) => {
      const storage = heldStorage();
      const store = await loaded(storage);
      const adding = store.getState().addTask({ title: "Uno" });
      fail(storage);
      await adding;
      // The heartbeat stays the active timer alone.
      const beat = store.getState().saveActiveTimer(timer(2));
      storage.answerNext(ok);
      await beat;
      const changing = store.getState().updateSettings({ sound: false });
      fail(storage);
      await changing;
      const archiving = store.getState().archiveProject("proj-study");
      storage.answerNext(ok);
      await archiving;
      const renaming = store.getState().updatePreset("preset-quick", { name: "Rápido" });
      storage.answerNext(ok);
      await renaming;
      expect(storage.carried()).toEqual([
        ["tasks"],
        ["activeTimer"],
        ["settings", "tasks"],
        ["projects", "settings", "tasks"],
        ["presets"],
      ]);
      expect(storage.saves[3].tasks).toEqual(store.getState().tasks);
      expect(store.getState().error).toBeNull();
    },
  );

  it("is not sent again when a later save already carried the member", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const first = store.getState().addTask({ title: "Uno" });
    const second = store.getState().addTask({ title: "Dos" });
    storage.answerNext({ success: false });
    storage.answerNext(ok);
    await Promise.all([first, second]);
    const third = store.getState().addProject({ name: "Nuevo", color: "#F43F5E" });
    storage.answerNext(ok);
    await third;
    expect(storage.carried()).toEqual([["tasks"], ["tasks"], ["projects"]]);
    expect(storage.saves[1].tasks).toHaveLength(2);
  });

  it("is sent again when the later save that carried the member fails as well", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const first = store.getState().addTask({ title: "Uno" });
    const second = store.getState().addTask({ title: "Dos" });
    storage.answerNext(ok);
    storage.answerNext({ success: false });
    await Promise.all([first, second]);
    const third = store.getState().addProject({ name: "Nuevo", color: "#F43F5E" });
    storage.answerNext(ok);
    await third;
    expect(storage.carried()).toEqual([["tasks"], ["tasks"], ["projects", "tasks"]]);
    expect(storage.saves[2].tasks).toHaveLength(2);
  });

  it("of an import leaves nothing to send once its records are put back", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const importing = store.getState().saveImportedDocument({ sessions: [session("nueva")] });
    storage.answerNext({ success: false });
    await importing;
    const saving = store.getState().saveData();
    storage.answerNext(ok);
    await saving;
    expect(storage.carried()).toEqual([["sessions"], []]);
  });
});

describe("saves under way", () => {
  it("go out in the order of the changes, each with its own members, answered in turn", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const changes = [
      store.getState().addSession({ ...session("x"), id: undefined }),
      store.getState().saveActiveTimer(timer(3)),
      store.getState().updateSettings({ dailyGoalMin: 30 }),
      store.getState().saveActiveTimer(null),
    ];
    expect(storage.carried()).toEqual([
      ["sessions"],
      ["activeTimer"],
      ["settings"],
      ["activeTimer"],
    ]);
    expect(storage.saves.map((save) => save.activeTimer)).toEqual([
      undefined,
      timer(3),
      undefined,
      null,
    ]);
    storage.answerNext({ success: false, error: "Disco lleno" });
    storage.answerNext(ok);
    storage.answerNext(ok);
    storage.answerNext({ success: false, error: "Sin espacio" });
    await Promise.all(changes);
    // The last answer is the one the store shows.
    expect(store.getState().error).toBe("Sin espacio");
  });
});

describe("the heartbeat", () => {
  it("sends the active timer alone and never reads the record lists", async () => {
    let reads = 0;
    const history = new Proxy([session("a"), session("b")], {
      get(target, key, receiver) {
        reads += 1;
        return Reflect.get(target, key, receiver);
      },
    });
    const storage = heldStorage();
    storage.api.getStorageData = async () => ({
      success: true,
      data: { ...defaultStorageData(), sessions: history },
    });
    const store = await loaded(storage);
    // A failed change waits to be sent again; the heartbeat does not take it along.
    const adding = store.getState().addTask({ title: "Uno" });
    storage.answerNext({ success: false });
    await adding;
    reads = 0;
    for (const beat of [1, 2, 3]) {
      const saving = store.getState().saveActiveTimer(timer(beat));
      storage.answerNext(ok);
      await saving;
    }
    expect(reads).toBe(0);
    expect(storage.saves.slice(1)).toEqual([1, 2, 3].map((beat) => ({ activeTimer: timer(beat) })));
  });
});
