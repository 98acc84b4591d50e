import { describe, expect, it } from "vitest";
import { createDataStore, importSaveFailedText, notLoadedText } from "./dataStore";
import { defaultStorageData } from "./defaults";
import type {
  ActiveTimer,
  Session,
  StorageResponse,
  StorageSaveOutcome,
  StorageSaveRequest,
} from "./types";
import { storedDocument } from "../test/fakeStorage";

const session = (id: string): Session => ({
  id,
  projectId: "proj-deepwork",
  startedAt: "2026-12-14T09:00:00.000Z",
  endedAt: "2026-12-14T09:25:00.000Z",
  durationSec: 1500,
  type: "pomodoro",
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

type Waiting = {
  request: StorageSaveRequest;
  resolve(response: StorageSaveOutcome): void;
  reject(reason: unknown): void;
};

/**
 * A storage whose save answers wait until the test releases them, so a test
 * can act while a save is under way. Saves are answered in the order sent.
 * Behind it a model of the host's document applies each save answered with
 * success as the host does, and fails the test when the host would refuse
 * it; every answer names the lists the model holds.
 */
function heldStorage(
  document: Record<string, unknown> = {
    ...defaultStorageData(),
    sessions: [session("a"), session("b")],
  },
  // A host that names no list (one from before changes) answers no revisions.
  { namesLists = true }: { namesLists?: boolean } = {},
) {
  const host = storedDocument(document);
  const revisions = () => (namesLists ? { revisions: host.revisions() } : {});
  // The members each save carried, its changes as the lists they make.
  const saves: Record<string, unknown>[] = [];
  const requests: StorageSaveRequest[] = [];
  const waiting: Waiting[] = [];
  const next = () => {
    const first = waiting.shift();
    if (!first) throw new Error("no save is waiting");
    return first;
  };
  return {
    saves,
    requests,
    host,
    api: {
      getStorageData: async (): Promise<StorageResponse> => ({
        success: true,
        data: host.document() as never,
        storagePath: "/datos/quillmet.json",
        ...revisions(),
      }),
      saveStorageData: (request: StorageSaveRequest) => {
        requests.push(structuredClone(request));
        saves.push(host.carried(request as never));
        return new Promise<StorageSaveOutcome>((resolve, reject) =>
          waiting.push({ request, resolve, reject }),
        );
      },
    },
    answerNext(response: StorageSaveOutcome) {
      const { request, resolve } = next();
      if (response.success) {
        const outcome = host.save(request as never);
        if (!outcome.success) throw new Error(`the host would refuse this save: ${outcome.error}`);
      }
      resolve({ ...revisions(), ...response });
    },
    /** Answers the next save as the host would, its disk failing with `diskError` when given. */
    answerAsHost(diskError?: string) {
      const { request, resolve } = next();
      const outcome = host.save(
        request as never,
        diskError === undefined ? undefined : { error: diskError },
      );
      resolve({ storagePath: "/datos/quillmet.json", ...outcome, ...revisions() });
      return outcome;
    },
    /** Settles once `count` saves have been sent, failing if they never are. */
    async untilSent(count: number) {
      // Each turn lets every pending step of the store run; a save that is
      // still missing after that waits on something the test has not done.
      for (let turn = 0; turn < 20 && saves.length < count; turn += 1) await flush();
      if (saves.length < count) throw new Error(`${saves.length} saves sent, ${count} awaited`);
    },
    /** How many saves wait for their answer. */
    unanswered: () => waiting.length,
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

  it("holds the imported document from the moment it is saved, so a later change is made on it", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const saving = store.getState().saveImportedDocument(imported);
    expect(ids(store.getState().sessions)).toEqual(["imported"]);
    expect(store.getState().settings).toMatchObject({ dailyGoalMin: 60, colorTheme: "aurora" });

    // A session recorded before the import's answer arrives waits for it,
    // then goes on top of the import.
    const adding = store.getState().addSession({ ...session("x"), id: undefined });
    storage.answerNext({ success: true, storagePath: "/datos/quillmet.json" });
    expect(await saving).toMatchObject({ success: true });
    await storage.untilSent(2);
    storage.answerNext({ success: true });
    await adding;
    expect(storage.saves[0]).toEqual(imported);
    expect(ids(storage.saves[1].sessions as Session[])).toEqual([
      expect.stringMatching(/^sess_/),
      "imported",
    ]);
    expect(store.getState().error).toBeNull();
  });

  it("that fails stores nothing of itself: changes made meanwhile wait and go on the records put back", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const saving = store.getState().saveImportedDocument(imported);
    const adding = store.getState().addSession({ ...session("x"), id: undefined });
    const changing = store.getState().updateSettings({ sound: false });
    expect(storage.saves).toHaveLength(1);
    storage.answerNext({ success: false, error: "Disco lleno" });
    expect(await saving).toMatchObject({ success: false });
    await storage.untilSent(3);
    storage.answerNext(ok);
    storage.answerNext(ok);
    await Promise.all([adding, changing]);
    // Whichever goes first, each carries its own member, made on the records put back.
    const later = Object.assign({}, ...storage.saves.slice(1)) as Record<string, unknown>;
    expect(storage.carried().slice(1).flat().sort()).toEqual(["sessions", "settings"]);
    expect(ids(later.sessions as Session[])).toEqual([expect.stringMatching(/^sess_/), "a", "b"]);
    expect(later.settings).toMatchObject({ sound: false, dailyGoalMin: 240 });
    expect(store.getState().error).toBeNull();
  });

  it("that fails puts back only what the store still holds as imported", async () => {
    const storage = heldStorage({
      ...defaultStorageData(),
      sessions: [session("a")],
      activeTimer: timer(1),
    });
    const store = await loaded(storage);
    const before = store.getState();
    const saving = store.getState().saveImportedDocument(imported);
    expect(store.getState().activeTimer).toBeNull();
    // The engine saves its timer while the import is under way: that save
    // waits for the import's answer, and what it holds stays the store's.
    const beat = store.getState().saveActiveTimer(timer(5));
    storage.answerNext({ success: false });
    await saving;
    expect(store.getState().activeTimer).toEqual(timer(5));
    expect(store.getState().sessions).toBe(before.sessions);
    expect(store.getState().settings).toBe(before.settings);
    await storage.untilSent(2);
    storage.answerNext(ok);
    await beat;
    expect(storage.saves[1]).toEqual({ activeTimer: timer(5) });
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

  it.each([
    ["as a change", true],
    ["whole, to a host that names no list", false],
  ])(
    "keeps the sessions when the save fails, behind any recorded meanwhile, and writes them back (a session sent %s)",
    async (_label, namesLists) => {
      const storage = heldStorage(undefined, { namesLists });
      const store = await loaded(storage);
      const clearing = store.getState().clearSessions();
      const adding = store.getState().addSession({ ...session("x"), id: undefined });
      storage.answerNext({ success: false });
      await flush();
      const kept = [expect.stringMatching(/^sess_/), "a", "b"];
      expect(ids(store.getState().sessions)).toEqual(kept);
      // The session's own save went out with the emptied history under it:
      // whole, it stores the short list over the history; as a change of
      // the emptied list the host refuses it. Either way the whole history
      // follows it at once.
      if (namesLists) expect(storage.answerAsHost()).toMatchObject({ staleChanges: ["sessions"] });
      else storage.answerNext({ success: true });
      await adding;
      storage.answerNext({ success: true });
      expect(await clearing).toBe(false);
      expect(storage.saves.map((save) => ids(save.sessions as Session[]))).toEqual([
        [],
        [kept[0]],
        kept,
      ]);
      expect(ids(storage.host.document().sessions as Session[])).toEqual(kept);
      expect(store.getState().error).toBeNull();
    },
  );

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
    "%s: it stays said, and its members go with every later save, the heartbeat's included, until one stores them",
    async (_label, fail) => {
      const storage = heldStorage();
      const store = await loaded(storage);
      const adding = store.getState().addTask({ title: "Uno" });
      fail(storage);
      await adding;
      const failure = store.getState().error;
      expect(failure).not.toBeNull();
      // The disk is still full: each heartbeat carries the task and fails.
      for (const beat of [2, 3]) {
        const saving = store.getState().saveActiveTimer(timer(beat));
        fail(storage);
        await saving;
        expect(store.getState().error).toBe(failure);
      }
      // Room again: the next heartbeat stores the task, and only then is the failure over.
      const recovered = store.getState().saveActiveTimer(timer(4));
      storage.answerNext(ok);
      await recovered;
      expect(store.getState().error).toBeNull();
      const beat = store.getState().saveActiveTimer(timer(5));
      storage.answerNext(ok);
      await beat;
      const archiving = store.getState().archiveProject("proj-study");
      storage.answerNext(ok);
      await archiving;
      expect(storage.carried()).toEqual([
        ["tasks"],
        ["activeTimer", "tasks"],
        ["activeTimer", "tasks"],
        ["activeTimer", "tasks"],
        ["activeTimer"],
        ["projects"],
      ]);
      expect(storage.saves[3].tasks).toEqual(store.getState().tasks);
      expect(storage.saves[3].activeTimer).toEqual(timer(4));
    },
  );

  it("stays said when a save that did not carry its members succeeds", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    // Both under way at once; the second answer is a success that says
    // nothing of the task.
    const adding = store.getState().addTask({ title: "Uno" });
    const changing = store.getState().updateSettings({ sound: false });
    storage.answerNext({ success: false, error: "Disco lleno" });
    storage.answerNext(ok);
    await Promise.all([adding, changing]);
    expect(store.getState().error).toBe("Disco lleno");
    const beat = store.getState().saveActiveTimer(timer(2));
    expect(storage.carried()[2]).toEqual(["activeTimer", "tasks"]);
    storage.answerNext(ok);
    await beat;
    expect(store.getState().error).toBeNull();
  });

  it("stays said until the retry under way is answered, and goes on with the latest value", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const first = store.getState().addTask({ title: "Uno" });
    storage.answerNext({ success: false, error: "Disco lleno" });
    await first;
    // The retry goes out with the heartbeat; a second task changes the list again meanwhile.
    const beat = store.getState().saveActiveTimer(timer(2));
    const second = store.getState().addTask({ title: "Dos" });
    expect(storage.carried()).toEqual([["tasks"], ["activeTimer", "tasks"], ["tasks"]]);
    expect(store.getState().error).toBe("Disco lleno");
    storage.answerNext(ok);
    await beat;
    // The first task is stored; the second one's save has its own answer to come.
    expect(store.getState().error).toBeNull();
    storage.answerNext({ success: false, error: "Sin espacio" });
    await second;
    expect(store.getState().error).toBe("Sin espacio");
    const next = store.getState().saveActiveTimer(timer(3));
    storage.answerNext(ok);
    await next;
    expect(storage.saves[3].tasks).toHaveLength(2);
    expect(store.getState().error).toBeNull();
  });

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
  it("go out in the order of the changes, with the timer's behind the saves that carry more", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const changes = [
      store.getState().addSession({ ...session("x"), id: undefined }),
      store.getState().saveActiveTimer(timer(3)),
      store.getState().saveActiveTimer(timer(4)),
    ];
    expect(storage.carried()).toEqual([["sessions"]]);
    storage.answerNext({ success: false, error: "Disco lleno" });
    // The two timer saves go as one, with the timer the store holds by then
    // and the session whose save failed.
    await storage.untilSent(2);
    expect(storage.saves[1]).toEqual({
      activeTimer: timer(4),
      sessions: store.getState().sessions,
    });
    storage.answerNext({ success: false, error: "Sin espacio" });
    await Promise.all(changes);
    expect(storage.saves).toHaveLength(2);
    // The last answer is the one the store shows.
    expect(store.getState().error).toBe("Sin espacio");
  });

  it.each([
    ["whole, to a host that names no list", false],
    ["as changes", true],
  ])(
    "carry the members of the saves under way when they carry the timer (lists sent %s)",
    async (_label, namesLists) => {
      const storage = heldStorage(
        { ...defaultStorageData(), tasks: [{ id: "t1", title: "Uno" }] },
        { namesLists },
      );
      const store = await loaded(storage);
      const adding = store.getState().addSession({ ...session("x"), id: undefined });
      // A waiting timer save's timer, and a task's deletion that changes the
      // timer itself, go out with the session: stored without it, the timer
      // would be ahead of a session that may not be.
      const beat = store.getState().saveActiveTimer({ ...timer(3), taskId: "t1" });
      const deleting = store.getState().deleteTask("t1");
      // A change that leaves the timer alone goes on its own.
      const changing = store.getState().updateSettings({ sound: false });
      expect(storage.carried()).toEqual([
        ["sessions"],
        ["activeTimer", "sessions", "tasks"],
        ["settings"],
      ]);
      expect(storage.saves[1].activeTimer).toEqual(timer(3));
      storage.answerNext({ success: false, error: "Disco lleno" });
      if (namesLists) {
        // As a change the session rests on the failed save: the host refuses
        // the second save whole, its timer included, so the timer is not
        // stored ahead of the session either, and what it carried is owed.
        expect(storage.answerAsHost()).toMatchObject({ staleChanges: ["sessions"] });
      } else storage.answerNext(ok);
      storage.answerNext(ok);
      await Promise.all([adding, deleting, changing]);
      await storage.untilSent(4);
      if (namesLists) {
        // The refusal that followed says nothing the disk's failure did not.
        expect(store.getState().error).toBe("Disco lleno");
        // The list the host said its change did not start from goes whole.
        expect(storage.requests[3].data).toMatchObject({ sessions: store.getState().sessions });
        expect(storage.saves[3]).toEqual({
          activeTimer: timer(3),
          sessions: store.getState().sessions,
          tasks: [],
        });
      } else {
        // The session went with the second save, so nothing is left unstored.
        expect(store.getState().error).toBeNull();
        expect(storage.saves[3]).toEqual({ activeTimer: timer(3) });
      }
      storage.answerNext(ok);
      await beat;
      expect(store.getState().error).toBeNull();
      expect(storage.host.document()).toMatchObject({
        sessions: store.getState().sessions,
        tasks: [],
        activeTimer: timer(3),
      });
    },
  );

  it("never let the timer move on past a session whose save may fail", async () => {
    const storage = heldStorage();
    const store = await loaded(storage);
    const beat = store.getState().saveActiveTimer(timer(1));
    storage.answerNext(ok);
    await beat;
    // The end of a phase, as the engine makes it: the session with no timer,
    // the idle timer, then the next phase started at once.
    store.setState({ activeTimer: null });
    const recording = store.getState().addSession({ ...session("x"), id: undefined });
    const idle = store.getState().saveActiveTimer(null);
    const next = store.getState().saveActiveTimer(timer(100));
    expect(storage.carried().slice(1)).toEqual([["activeTimer", "sessions"]]);
    storage.answerNext({ success: false, error: "Disco lleno" });
    await recording;
    await storage.untilSent(3);
    expect(storage.carried()[2]).toEqual(["activeTimer", "sessions"]);
    expect(storage.saves[2].activeTimer).toEqual(timer(100));
    storage.answerNext({ success: false, error: "Disco lleno" });
    await Promise.all([idle, next]);
    // Each heartbeat of the next phase carries the session until it is stored.
    const later = store.getState().saveActiveTimer(timer(105));
    expect(storage.carried()[3]).toEqual(["activeTimer", "sessions"]);
    storage.answerNext(ok);
    await later;
    expect(store.getState().error).toBeNull();
    const alone = store.getState().saveActiveTimer(timer(110));
    storage.answerNext(ok);
    await alone;
    expect(storage.carried()[4]).toEqual(["activeTimer"]);
  });
});

describe("a page about to go", () => {
  it.each([
    ["the save before it is stored, so is the timer with it", undefined],
    ["the save before it fails, the timer is not stored ahead of it", "Disco lleno"],
  ])(
    "sends the timer's save that waits behind a save under way at once: %s",
    async (_label, diskError) => {
      const storage = heldStorage();
      const store = await loaded(storage);
      // Nothing waits: nothing goes.
      store.getState().sendWaitingSaves();
      expect(storage.saves).toHaveLength(0);
      const recording = store.getState().addSession({ ...session("x"), id: undefined });
      const beat = store.getState().saveActiveTimer(timer(3));
      expect(storage.carried()).toEqual([["sessions"]]);
      // The page goes before the session's answer comes: the timer's save
      // is sent before the call returns, with the session it rests on.
      store.getState().sendWaitingSaves();
      expect(storage.carried()).toEqual([["sessions"], ["activeTimer", "sessions"]]);
      const before = storage.host.document();
      storage.answerAsHost(diskError);
      const second = storage.answerAsHost();
      await Promise.all([recording, beat]);
      // Sent once, not again once the answer it waited for came.
      await flush();
      expect(storage.saves).toHaveLength(2);
      if (diskError === undefined) {
        expect(second.success).toBe(true);
        expect(storage.host.document()).toMatchObject({
          sessions: store.getState().sessions,
          activeTimer: timer(3),
        });
      } else {
        expect(second).toMatchObject({ success: false, staleChanges: ["sessions"] });
        expect(storage.host.document()).toEqual(before);
      }
    },
  );
});

describe("the heartbeat", () => {
  it("sends the active timer with what failed, and never reads the record lists", async () => {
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
    // A failed change goes with the first heartbeat, which stores it.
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
    expect(storage.saves.slice(1)).toEqual([
      { activeTimer: timer(1), tasks: store.getState().tasks },
      { activeTimer: timer(2) },
      { activeTimer: timer(3) },
    ]);
  });
});

describe("record lists travel as their changes", () => {
  // Each save as sent, with every record shown by its note (or its id) and
  // the page's revisions by their order, so a table can say it exactly.
  type Sent = {
    data: Record<string, unknown>;
    changes?: Record<string, { base: string; revision: string; steps: unknown[] }>;
    revisions?: Record<string, string>;
  };
  const label = (record: unknown) => {
    const fields = record as { note?: string; id?: string } | null;
    return fields?.note ?? fields?.id ?? record;
  };
  const labelled = (value: unknown): unknown => {
    if (Array.isArray(value)) return value.map(label);
    return value;
  };
  function shown(requests: StorageSaveRequest[]): Sent[] {
    const names = new Map<string, string>();
    const name = (revision: string) => {
      if (!revision.startsWith("p")) return revision;
      if (!names.has(revision)) names.set(revision, `p${names.size + 1}`);
      return names.get(revision) as string;
    };
    return requests.map((request) => {
      const data = Object.fromEntries(
        Object.entries(request.data).map(([key, value]) => [
          key,
          key === "activeTimer" ? "timer" : labelled(value),
        ]),
      );
      const sent: Sent = { data };
      if (request.changes) {
        sent.changes = Object.fromEntries(
          Object.entries(request.changes).map(([key, change]) => [
            key,
            {
              base: name(change.base),
              revision: name(change.revision),
              steps: change.steps.map(({ removed, added }) => ({
                removed,
                added: added.map(([position, record]) => [position, label(record)]),
              })),
            },
          ]),
        );
      }
      if (request.revisions) {
        sent.revisions = Object.fromEntries(
          Object.entries(request.revisions).map(([key, revision]) => [key, name(revision)]),
        );
      }
      return sent;
    });
  }

  const noted = (note: string) => ({ ...session("nueva"), id: undefined, note });
  type Kit = {
    store: Awaited<ReturnType<typeof loaded>>;
    storage: ReturnType<typeof heldStorage>;
  };
  const full = "No space left on device (os error 28)";
  const add = (s: Kit["store"], note: string) => s.getState().addSession(noted(note));
  const beat = (s: Kit["store"], at: number) => s.getState().saveActiveTimer(timer(at));
  const loadedSessions = "h1-sessions";
  const added = (position: number, note: string) => ({ removed: [], added: [[position, note]] });

  const cases: [string, (kit: Kit) => Promise<void>, Sent[], { namesLists?: boolean }?][] = [
    [
      "a new session goes as the step that puts it in front",
      async ({ store, storage }) => {
        const adding = add(store, "x");
        storage.answerAsHost();
        await adding;
      },
      [
        {
          data: {},
          changes: { sessions: { base: loadedSessions, revision: "p1", steps: [added(0, "x")] } },
        },
      ],
    ],
    [
      "an edit and a deletion go as the records they take out and put in",
      async ({ store, storage }) => {
        const editing = store.getState().updateSession("b", { note: "b2" });
        storage.answerAsHost();
        await editing;
        const deleting = store.getState().deleteSession("a");
        storage.answerAsHost();
        await deleting;
      },
      [
        {
          data: {},
          changes: {
            sessions: {
              base: loadedSessions,
              revision: "p1",
              steps: [{ removed: [1], added: [[1, "b2"]] }],
            },
          },
        },
        {
          data: {},
          changes: {
            sessions: { base: "p1", revision: "p2", steps: [{ removed: [0], added: [] }] },
          },
        },
      ],
    ],
    [
      "several changes before an answer each start from the one before",
      async ({ store, storage }) => {
        const changes = [
          add(store, "x"),
          store.getState().updateSession("a", { note: "a2" }),
          store.getState().deleteSession("b"),
        ];
        for (let left = 3; left > 0; left -= 1) storage.answerAsHost();
        await Promise.all(changes);
      },
      [
        {
          data: {},
          changes: { sessions: { base: loadedSessions, revision: "p1", steps: [added(0, "x")] } },
        },
        {
          data: {},
          changes: {
            sessions: { base: "p1", revision: "p2", steps: [{ removed: [1], added: [[1, "a2"]] }] },
          },
        },
        {
          data: {},
          changes: {
            sessions: { base: "p2", revision: "p3", steps: [{ removed: [2], added: [] }] },
          },
        },
      ],
    ],
    [
      "a failed change goes again with each heartbeat, and with the next change, as steps from what the host holds",
      async ({ store, storage }) => {
        const adding = add(store, "x");
        storage.answerAsHost(full);
        await adding;
        for (const at of [1, 2]) {
          const saving = beat(store, at);
          storage.answerAsHost(full);
          await saving;
        }
        const second = add(store, "y");
        storage.answerAsHost();
        await second;
      },
      [
        {
          data: {},
          changes: { sessions: { base: loadedSessions, revision: "p1", steps: [added(0, "x")] } },
        },
        ...[1, 2].map(() => ({
          data: { activeTimer: "timer" },
          changes: { sessions: { base: loadedSessions, revision: "p1", steps: [added(0, "x")] } },
        })),
        // The timer of the failed heartbeats is owed as well.
        {
          data: { activeTimer: "timer" },
          changes: {
            sessions: {
              base: loadedSessions,
              revision: "p2",
              // Owed steps fold into one.
              steps: [
                {
                  removed: [],
                  added: [
                    [0, "y"],
                    [1, "x"],
                  ],
                },
              ],
            },
          },
        },
      ],
    ],
    [
      "a change the host says does not start from its list goes whole once, then as changes again",
      async ({ store, storage }) => {
        const first = add(store, "x");
        const second = add(store, "y");
        storage.answerAsHost(full);
        expect(storage.answerAsHost()).toMatchObject({ staleChanges: ["sessions"] });
        await Promise.all([first, second]);
        // The refusal that followed the full disk leaves the disk's text.
        expect(store.getState().error).toBe(full);
        for (const diskError of [full, undefined]) {
          const saving = beat(store, 1);
          storage.answerAsHost(diskError);
          await saving;
        }
        const third = add(store, "z");
        storage.answerAsHost();
        await third;
      },
      [
        {
          data: {},
          changes: { sessions: { base: loadedSessions, revision: "p1", steps: [added(0, "x")] } },
        },
        {
          data: {},
          changes: { sessions: { base: "p1", revision: "p2", steps: [added(0, "y")] } },
        },
        // Whole once; when that fails too, the steps from what the host holds.
        {
          data: { activeTimer: "timer", sessions: ["y", "x", "a", "b"] },
          revisions: { sessions: "p2" },
        },
        {
          data: { activeTimer: "timer" },
          changes: {
            sessions: {
              base: loadedSessions,
              revision: "p2",
              // Owed steps fold into one.
              steps: [
                {
                  removed: [],
                  added: [
                    [0, "y"],
                    [1, "x"],
                  ],
                },
              ],
            },
          },
        },
        {
          data: {},
          changes: { sessions: { base: "p2", revision: "p3", steps: [added(0, "z")] } },
        },
      ],
    ],
    [
      "an import goes whole, and the next change starts from it",
      async ({ store, storage }) => {
        const importing = store
          .getState()
          .saveImportedDocument({ sessions: [session("importada")], extra: 1 });
        storage.answerAsHost();
        await importing;
        const adding = add(store, "x");
        storage.answerAsHost();
        await adding;
      },
      [
        { data: { sessions: ["importada"], extra: 1 }, revisions: { sessions: "p1" } },
        {
          data: {},
          changes: { sessions: { base: "p1", revision: "p2", steps: [added(0, "x")] } },
        },
      ],
    ],
    [
      "an emptied history goes whole, and the next session as a change of it",
      async ({ store, storage }) => {
        const clearing = store.getState().clearSessions();
        storage.answerAsHost();
        await clearing;
        const adding = add(store, "x");
        storage.answerAsHost();
        await adding;
      },
      [
        { data: { sessions: [] }, revisions: { sessions: "p1" } },
        {
          data: {},
          changes: { sessions: { base: "p1", revision: "p2", steps: [added(0, "x")] } },
        },
      ],
    ],
    [
      "after the host read its file again, the next change goes whole",
      async ({ store, storage }) => {
        storage.host.reread(storage.host.document());
        const saving = beat(store, 1);
        storage.answerAsHost();
        await saving;
        const adding = add(store, "x");
        storage.answerAsHost();
        await adding;
      },
      [
        { data: { activeTimer: "timer" } },
        { data: { sessions: ["x", "a", "b"] }, revisions: { sessions: "p1" } },
      ],
    ],
    [
      "a host that names no list gets every list whole",
      async ({ store, storage }) => {
        for (const note of ["x", "y"]) {
          const adding = add(store, note);
          storage.answerAsHost();
          await adding;
        }
      },
      [
        { data: { sessions: ["x", "a", "b"] }, revisions: { sessions: "p1" } },
        { data: { sessions: ["y", "x", "a", "b"] }, revisions: { sessions: "p2" } },
      ],
      { namesLists: false },
    ],
  ];

  it("names its lists apart from every other page's, and from the host's", async () => {
    const revisionsOf = async () => {
      const storage = heldStorage();
      const store = await loaded(storage);
      const adding = add(store, "x");
      storage.answerAsHost();
      await adding;
      return storage.requests[0].changes?.sessions?.revision;
    };
    const [one, other] = await Promise.all([revisionsOf(), revisionsOf()]);
    expect(one).toMatch(/^p[0-9a-f]{8}-\d+$/);
    expect(other).toMatch(/^p[0-9a-f]{8}-\d+$/);
    expect(one).not.toBe(other);
  });

  it.each(cases)("%s", async (_label, act, expected, options = {}) => {
    const storage = heldStorage(undefined, options);
    const store = await loaded(storage);
    await act({ store, storage });
    expect(storage.unanswered()).toBe(0);
    expect(shown(storage.requests)).toEqual(expected);
    // The last save succeeded: the host holds what the store shows, and no failure is left.
    const stored = storage.host.document();
    const now = store.getState();
    for (const key of ["projects", "tasks", "sessions", "presets"] as const) {
      expect(stored[key]).toEqual(JSON.parse(JSON.stringify(now[key])));
    }
    expect(now.error).toBeNull();
  });
});

describe("random sequences of changes on a failing disk", () => {
  /** A small seeded generator (mulberry32), so a failing sequence can be run again. */
  const generator = (seed: number) => () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  /** JSON text with every object's keys sorted: what two documents hold, however built. */
  const canonical = (value: unknown): string =>
    JSON.stringify(value, (_key, inner: unknown) =>
      inner !== null && typeof inner === "object" && !Array.isArray(inner)
        ? Object.fromEntries(
            Object.entries(inner as Record<string, unknown>).sort(([a], [b]) =>
              a < b ? -1 : a > b ? 1 : 0,
            ),
          )
        : inner,
    );
  const members = ["projects", "tasks", "sessions", "presets", "settings", "activeTimer"] as const;

  it.each(Array.from({ length: 160 }, (_, seed) => seed + 1))(
    "seed %i: the host ends holding what the page shows, and the error is gone exactly when it does",
    async (seed) => {
      const random = generator(seed);
      const pick = <T>(list: readonly T[]): T | undefined =>
        list[Math.floor(random() * list.length)];
      const storage = heldStorage();
      const store = await loaded(storage);
      const taskIds = () => store.getState().tasks.map((task) => task.id);
      const sessionIds = () => store.getState().sessions.map((kept) => kept.id);
      let beat = 1;
      const actions: (() => Promise<unknown>)[] = [
        () => store.getState().addSession({ ...session("x"), id: undefined }),
        () => store.getState().updateSession(pick(sessionIds()) ?? "none", { note: `n${beat}` }),
        () => store.getState().deleteSession(pick(sessionIds()) ?? "none"),
        () => store.getState().addTask({ title: `t${beat}` }),
        () => store.getState().deleteTask(pick(taskIds()) ?? "none"),
        () => store.getState().updateSettings({ dailyGoalMin: 30 + beat }),
        () => store.getState().saveActiveTimer(timer((beat += 1))),
        () => store.getState().clearSessions(),
      ];
      let lastSucceeded = false;
      for (let round = 0; round < 12; round += 1) {
        let settled = false;
        const started = Array.from({ length: 1 + Math.floor(random() * 3) }, () =>
          (pick(actions) as () => Promise<unknown>)(),
        );
        const all = Promise.all(started).then(() => (settled = true));
        while (!settled) {
          await flush();
          while (storage.unanswered() > 0) {
            const failing = random() < 0.35;
            lastSucceeded = storage.answerAsHost(failing ? "Disco lleno" : undefined).success;
          }
        }
        await all;
        const state = store.getState();
        const held = storage.host.document();
        const same = members.every((key) => canonical(held[key]) === canonical(state[key]));
        if (state.error === null) expect(same, `round ${round}`).toBe(true);
        else if (lastSucceeded && same) expect(state.error, `round ${round}`).toBeNull();
      }
      // The disk is well again: one save stores all that is left.
      const saving = store.getState().saveData();
      await flush();
      while (storage.unanswered() > 0) storage.answerAsHost();
      await saving;
      const held = storage.host.document();
      for (const key of members)
        expect(canonical(held[key])).toBe(canonical(store.getState()[key]));
      expect(store.getState().error).toBeNull();
    },
  );
});
