import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, type FakeHost } from "../test/fakeHost";
import { installFakeStorage, type FakeStorage } from "../test/fakeStorage";
import {
  loadFailedText,
  notLoadedText,
  saveFailedText,
  timerSaveFailedText,
  type DataState,
  type StorageApi,
} from "../model/dataStore";
import { createPageDataStore, type DataStore } from "./dataStore";
import { defaultSettings, defaultStorageData } from "../model/defaults";
import { changeOf } from "../model/listChanges";
import type { StorageData, StorageResponse, Task } from "../model/types";
import { storageBridge } from "../host/bridges/storageBridge";

const clock = Date.UTC(2026, 11, 15, 9, 30);
const clockIso = "2026-12-15T09:30:00.000Z";
// 0.5 in base 36 is "0.i", so every new identifier ends in "_i".
const idFor = (prefix: string) => `${prefix}_${clock}_i`;

let host: FakeHost;
let storage: FakeStorage;
let store: DataStore;

beforeEach(() => {
  host = installFakeHost();
  window.localStorage.clear();
});
afterEach(() => host.uninstall());

function makeStore(document: Record<string, unknown> = defaultStorageData() as never) {
  storage = installFakeStorage(host, { document, storagePath: "/datos" });
  store = createPageDataStore({ now: () => clock, random: () => 0.5 });
  return store;
}

async function loadedStore(document?: Record<string, unknown>): Promise<DataState> {
  makeStore(document);
  await store.getState().loadData();
  return store.getState();
}

function documentWith(extra: Record<string, unknown>): Record<string, unknown> {
  return { ...defaultStorageData(), ...extra };
}

const session = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  projectId: "proj-deepwork",
  startedAt: "2026-12-14T09:00:00.000Z",
  endedAt: "2026-12-14T09:25:00.000Z",
  durationSec: 1500,
  type: "pomodoro" as const,
  ...extra,
});

const task = (id: string, order: number, extra: Record<string, unknown> = {}) => ({
  id,
  title: `Tarea ${id}`,
  status: "pendiente",
  createdAt: "2026-12-01T08:00:00.000Z",
  completedAt: null,
  order,
  ...extra,
});

const pausedTimer = {
  type: "pomodoro",
  status: "paused",
  startedTimestamp: null,
  accumulatedElapsedSec: 300,
  targetDurationSec: 1500,
  projectId: "proj-deepwork",
  taskId: "t1",
  distractions: [],
  blockerWarnings: 0,
  presetId: "preset-classic",
  currentCycle: 1,
  note: "",
  lastHeartbeat: clock - 60_000,
};

describe("loadData", () => {
  type Outcome = { error: string | null; documentLoaded: boolean };
  const cases: [string, (host: FakeHost, storage: FakeStorage) => void, Outcome][] = [
    ["a stored document", () => {}, { error: null, documentLoaded: true }],
    [
      "success false with a text",
      (_host, storage) => storage.answerFailure("El archivo de datos está dañado"),
      { error: "El archivo de datos está dañado", documentLoaded: false },
    ],
    [
      "success false without a text",
      (_host, storage) => storage.answerFailure(undefined),
      { error: loadFailedText, documentLoaded: false },
    ],
    [
      "success without data",
      (host) => host.handle("get_storage_data", () => ({ success: true, storagePath: "/x" })),
      { error: loadFailedText, documentLoaded: false },
    ],
    [
      "a call refused with a text",
      (_host, storage) => storage.refuseCalls("Command get_storage_data not found"),
      { error: "Command get_storage_data not found", documentLoaded: false },
    ],
    [
      "an answer that is not an object",
      (host) => host.handle("get_storage_data", () => null),
      { error: loadFailedText, documentLoaded: false },
    ],
  ];

  it.each(cases)("%s", async (_label, arrange, outcome) => {
    makeStore(documentWith({ tasks: [task("t1", 0)] }));
    arrange(host, storage);
    await expect(store.getState().loadData()).resolves.toBeUndefined();
    const state = store.getState();
    expect(state).toMatchObject({
      isLoaded: true,
      isLoading: false,
      error: outcome.error,
      isDocumentLoaded: outcome.documentLoaded,
    });
    if (outcome.documentLoaded) {
      expect(state.tasks).toEqual([task("t1", 0)]);
      expect(state.projects).toHaveLength(4);
      expect(state.storagePath).toBe("/datos");
    } else {
      expect(state.tasks).toEqual([]);
      expect(state.settings).toEqual(defaultSettings());
    }
  });

  it.each([
    ["an Error", new Error("fallo del puente"), "fallo del puente"],
    ["a plain text", "invalid args", "invalid args"],
    ["an empty text", "", loadFailedText],
    ["something else", { code: 3 }, loadFailedText],
  ])("takes the text of a call rejected with %s", async (_label, rejection, expected) => {
    store = createPageDataStore({
      storage: {
        getStorageData: () => Promise.reject(rejection),
        saveStorageData: () => Promise.reject(rejection),
      },
    });
    await store.getState().loadData();
    expect(store.getState()).toMatchObject({ isLoaded: true, isLoading: false, error: expected });
  });

  it("reports loading while the answer is awaited and asks once for overlapping calls", async () => {
    makeStore();
    const first = store.getState().loadData();
    const second = store.getState().loadData();
    expect(store.getState().isLoading).toBe(true);
    await Promise.all([first, second]);
    expect(host.callsOf("get_storage_data")).toHaveLength(1);
    expect(store.getState().isLoading).toBe(false);
  });

  it("reads missing or malformed lists as empty ones and keeps fallback flags", async () => {
    storage = installFakeStorage(host, {
      document: { projects: "ninguno", sessions: null, settings: [] },
      isFallback: true,
    });
    store = createPageDataStore();
    await store.getState().loadData();
    expect(store.getState()).toMatchObject({
      projects: [],
      tasks: [],
      sessions: [],
      presets: [],
      settings: defaultSettings(),
      isFallback: true,
      activeTimer: null,
    });
  });

  it("lays the stored settings over the defaults, keeping keys it does not know", async () => {
    const state = await loadedStore(
      documentWith({ settings: { theme: "dark", dailyGoalMin: 300, futureKey: [1] } }),
    );
    expect(state.settings).toEqual({
      ...defaultSettings(),
      theme: "dark",
      dailyGoalMin: 300,
      futureKey: [1],
    });
  });

  it.each([
    ["oled", "oled"],
    ["lumivale-aero", "lumivale-aero"],
    ["OLED", "aurora"],
    ["", "aurora"],
    [7, "aurora"],
    [null, "aurora"],
  ])("shows the stored colour theme %j as %s and saves it so", async (stored, shown) => {
    const state = await loadedStore(documentWith({ settings: { colorTheme: stored } }));
    expect(state.settings.colorTheme).toBe(shown);
    await state.saveData();
    expect(storage.document().settings).toMatchObject({ colorTheme: shown });
  });

  it.each([
    ["a paused timer", pausedTimer, pausedTimer, pausedTimer],
    [
      "a running timer",
      { ...pausedTimer, status: "running", startedTimestamp: clock - 120_000 },
      "same",
      "same",
    ],
    ["an idle timer", { ...pausedTimer, status: "idle" }, "same", null],
    ["a timer of an unknown type", { ...pausedTimer, type: "siesta" }, "same", "same"],
    ["a timer with a negative time", { ...pausedTimer, lastHeartbeat: -1 }, "same", "same"],
    ["a number", 42, null, null],
    ["no timer", null, null, null],
  ])(
    "%s: loaded as active timer and offered for recovery as expected",
    async (_l, stored, active, offered) => {
      const state = await loadedStore(documentWith({ activeTimer: stored }));
      expect(state.activeTimer).toEqual(active === "same" ? stored : active);
      expect(state.pendingRecoveredTimer).toEqual(offered === "same" ? stored : offered);
    },
  );
});

describe("a load answered in two steps", () => {
  // The rest of the document first; the history once `listIn` settles and
  // the store lets it be read.
  const history = [session("s2"), session("s1")];
  let arrive: () => void;
  let fail: (reason: unknown) => void;
  let readLet: boolean;

  function stagedStore() {
    makeStore(documentWith({ tasks: [task("t1", 0)], sessions: history }));
    const listIn = new Promise<void>((resolve, reject) => {
      arrive = resolve;
      fail = reject;
    });
    readLet = false;
    const staged: StorageApi = {
      ...storageBridge,
      async getStorageDataInStages(beforeListRead) {
        const response = await storageBridge.getStorageData();
        const { sessions, ...rest } = response.data as StorageData;
        const list = listIn
          .then(beforeListRead)
          .then(() => (readLet = true))
          .then(() => sessions as unknown[]);
        return {
          response: { ...response, data: rest as StorageData },
          later: { key: "sessions", list },
        };
      },
    };
    store = createPageDataStore({ storage: staged, now: () => clock, random: () => 0.5 });
  }

  afterEach(() => vi.useRealTimers());

  it("shows the rest at once, and holds changes until the history is in and saved with them", async () => {
    // On the page's clock, so that the second after which the history is read
    // all the same cannot pass however slow the machine is.
    vi.useFakeTimers();
    stagedStore();
    const loaded = store.getState().loadData();
    await vi.waitFor(() => expect(store.getState().isLoaded).toBe(true));
    expect(store.getState()).toMatchObject({
      isDocumentLoaded: true,
      pendingList: "sessions",
      sessions: [],
      tasks: [task("t1", 0)],
    });
    const added = store.getState().addTask({ title: "Nueva" });
    const goal = store.getState().updateSettings({ dailyGoalMin: 90 });
    // What reads the whole document (an export) waits the same way.
    const whole = store
      .getState()
      .untilWhole()
      .then(() => store.getState().sessions);
    arrive();
    await vi.advanceTimersByTimeAsync(500);
    // Not read before the page says it has drawn, and nothing saved meanwhile.
    expect(readLet).toBe(false);
    expect(host.callsOf("save_storage_data")).toHaveLength(0);
    store.getState().documentShown();
    await loaded;
    expect(store.getState()).toMatchObject({
      pendingList: null,
      isLoading: false,
      sessions: history,
    });
    await expect(whole).resolves.toEqual(history);
    await Promise.all([added, goal]);
    // The host holds the history it sent later: no save carries it back.
    expect(storage.saves().some((save) => "sessions" in save)).toBe(false);
    expect(storage.document().sessions).toEqual(history);
    expect(storage.document().tasks).toHaveLength(2);
    expect(storage.document().settings).toMatchObject({ dailyGoalMin: 90 });
  });

  it("reads the history a second after the rest when the page never says it has drawn", async () => {
    vi.useFakeTimers();
    stagedStore();
    const loaded = store.getState().loadData();
    arrive();
    await vi.advanceTimersByTimeAsync(999);
    expect(readLet).toBe(false);
    await vi.advanceTimersByTimeAsync(10);
    await loaded;
    expect(store.getState().sessions).toEqual(history);
  });

  it("leaves the document unloaded when the history cannot be read, refusing what waited", async () => {
    stagedStore();
    const loaded = store.getState().loadData();
    await vi.waitFor(() => expect(store.getState().isLoaded).toBe(true));
    const added = store.getState().addSession(session("nueva"));
    fail("La respuesta del anfitrión para get_storage_data no se pudo leer");
    await loaded;
    await expect(added).resolves.toBeNull();
    expect(store.getState()).toMatchObject({
      isDocumentLoaded: false,
      isLoading: false,
      pendingList: null,
      sessions: [],
      error: notLoadedText,
    });
    await store.getState().saveData();
    expect(host.callsOf("save_storage_data")).toHaveLength(0);
    expect(storage.document().sessions).toEqual(history);
  });
});

describe("saves", () => {
  it("sends only what changed, never schemaVersion, and leaves unknown keys stored", async () => {
    const state = await loadedStore(documentWith({ plugins: { a: 1 }, settings: { extra: true } }));
    // Stored settings lack the page's defaults, so the first save writes them.
    await state.saveData();
    expect(storage.lastSave()).toEqual({ settings: store.getState().settings });
    await store.getState().saveData();
    expect(storage.lastSave()).toEqual({});
    expect(storage.document()).toMatchObject({ plugins: { a: 1 }, schemaVersion: 2 });
    expect(storage.document().settings).toEqual({ ...defaultSettings(), extra: true });
  });

  it("saves the active timer alone, also null, leaving the records stored", async () => {
    const state = await loadedStore(documentWith({ tasks: [task("t1", 0)], plugins: 1 }));
    await state.saveActiveTimer(pausedTimer as never);
    expect(storage.lastSave()).toEqual({ activeTimer: pausedTimer });
    expect(store.getState().activeTimer).toEqual(pausedTimer);
    await store.getState().saveActiveTimer(null);
    expect(storage.lastSave()).toEqual({ activeTimer: null });
    expect(storage.document()).toMatchObject({
      tasks: [task("t1", 0)],
      plugins: 1,
      activeTimer: null,
    });
  });

  it.each([
    ["the timer's save", (s: DataState) => s.saveActiveTimer(pausedTimer as never)],
    ["the end of a recovery offer", (s: DataState) => s.clearRecoveredTimer()],
    ["a whole save", (s: DataState) => s.saveData()],
    ["a record change", (s: DataState) => s.addTask({ title: "Uno" })],
    ["the clearing of the history", (s: DataState) => s.clearSessions()],
    ["an import", (s: DataState) => s.saveImportedDocument({ tasks: [] })],
  ])("%s asks for no document in the answer", async (_l, save) => {
    const state = await loadedStore(documentWith({ activeTimer: pausedTimer }));
    storage.answerFailure(null);
    const answer = await save(state);
    await vi.waitFor(() => expect(host.callsOf("save_storage_data")).toHaveLength(1));
    expect(host.callsOf("save_storage_data")[0].includeData).toBe(false);
    if (typeof answer === "object" && answer !== null) expect(answer).not.toHaveProperty("data");
    // Whatever the answer carries, the store takes the outcome from it.
    expect(store.getState()).toMatchObject({ error: null, storagePath: "/datos" });
  });

  it("wakes subscribers for an answer only when it changes what the store holds", async () => {
    const state = await loadedStore();
    await state.saveActiveTimer(null);
    const changes: DataState[] = [];
    const stop = store.subscribe((now) => changes.push(now));
    await store.getState().saveActiveTimer(null);
    // The timer's own change, nothing for the answer that repeats the path.
    expect(changes).toHaveLength(1);
    storage.answerFailure("Disco lleno");
    await store.getState().saveActiveTimer(null);
    expect(changes).toHaveLength(3);
    expect(changes[2].error).toBe("Disco lleno");
    stop();
  });

  it("clears the offered timer and stores null as the active timer", async () => {
    const state = await loadedStore(documentWith({ activeTimer: pausedTimer }));
    state.clearRecoveredTimer();
    expect(store.getState().pendingRecoveredTimer).toBeNull();
    await vi.waitFor(() => expect(storage.document().activeTimer).toBeNull());
    expect(storage.lastSave()).toEqual({ activeTimer: null });
  });

  it("clears the offer without touching the stored timer when the engine holds it", async () => {
    const state = await loadedStore(documentWith({ activeTimer: pausedTimer }));
    state.clearRecoveredTimer({ keepActiveTimer: true });
    expect(store.getState().pendingRecoveredTimer).toBeNull();
    await Promise.resolve();
    expect(storage.saves()).toEqual([]);
    expect(store.getState().activeTimer).toEqual(pausedTimer);
  });

  it.each([
    ["ends the stored timer", {}, null],
    ["keeps the stored timer the engine holds", { keepActiveTimer: true }, pausedTimer],
  ])("keeping the offered phase %s in the same save as the session", async (_l, options, timer) => {
    const state = await loadedStore(documentWith({ activeTimer: pausedTimer }));
    const kept = {
      projectId: "p1",
      startedAt: "2026-12-15T08:00:00.000Z",
      endedAt: "2026-12-15T08:20:00.000Z",
      durationSec: 1200,
      type: "pomodoro" as const,
      note: "[Sesión recuperada]",
    };
    const stored = await state.keepRecoveredTimer(kept, options);
    expect(stored).toMatchObject({ ...kept, id: expect.stringMatching(/^sess_/) });
    expect(store.getState().pendingRecoveredTimer).toBeNull();
    expect(storage.saves()).toHaveLength(1);
    expect(storage.document()).toMatchObject({ sessions: [stored], activeTimer: timer });
  });

  it.each([
    ["a whole save", (s: DataState) => s.saveData(), saveFailedText],
    ["an active-timer save", (s: DataState) => s.saveActiveTimer(null), timerSaveFailedText],
  ])("%s answered with failure sets error until the next success", async (_l, save, text) => {
    const state = await loadedStore();
    storage.answerFailure("Disco lleno");
    await save(state);
    expect(store.getState().error).toBe("Disco lleno");
    storage.answerFailure(undefined);
    await save(store.getState());
    expect(store.getState().error).toBe(text);
    storage.answerFailure(null);
    await save(store.getState());
    expect(store.getState().error).toBeNull();
  });

  it("keeps the change in memory and resolves when the save call is rejected", async () => {
    const state = await loadedStore();
    storage.refuseCalls("Command save_storage_data not allowed");
    const added = await state.addTask({ title: "Escribir informe" });
    expect(added).toMatchObject({ title: "Escribir informe" });
    expect(store.getState().tasks).toEqual([added]);
    expect(store.getState().error).toBe("Command save_storage_data not allowed");
    await expect(store.getState().saveActiveTimer(null)).resolves.toBeUndefined();
    expect(storage.document().tasks).toEqual([]);
  });

  it("takes the fallback flag and the path from the answer, keeping the path when none comes", async () => {
    const state = await loadedStore();
    host.handle("save_storage_data", () => ({ success: true, isFallback: true }));
    await state.saveData();
    expect(store.getState()).toMatchObject({ isFallback: true, storagePath: "/datos" });
    host.handle("save_storage_data", (): StorageResponse => ({
      success: true,
      storagePath: "/otro",
    }));
    await store.getState().saveData();
    expect(store.getState()).toMatchObject({ isFallback: false, storagePath: "/otro" });
  });

  it("lets actions called one after another see each other's changes", async () => {
    const state = await loadedStore();
    const first = state.addTask({ title: "Uno" });
    const second = store.getState().addTask({ title: "Dos" });
    await Promise.all([first, second]);
    expect((storage.document().tasks as { order: number }[]).map((t) => t.order)).toEqual([0, 1]);
  });
});

describe("after a failed load", () => {
  beforeEach(async () => {
    makeStore(documentWith({ tasks: [task("t1", 0)], sessions: [session("s1")] }));
    storage.answerFailure("No se pudo leer quillmet.json");
    await store.getState().loadData();
    storage.answerFailure(null);
  });

  it.each([
    ["saveData", (s: DataState) => s.saveData()],
    ["addTask", (s: DataState) => s.addTask({ title: "Nueva" })],
    ["addSession", (s: DataState) => s.addSession(session("x"))],
    ["deleteTask", (s: DataState) => s.deleteTask("t1")],
    ["updateProject", (s: DataState) => s.updateProject("proj-study", { name: "X" })],
  ])("%s sends nothing, changes no record and sets error", async (_l, act) => {
    const result = await act(store.getState());
    expect(result ?? null).toBeNull();
    expect(host.callsOf("save_storage_data")).toHaveLength(0);
    expect(store.getState()).toMatchObject({ tasks: [], sessions: [], error: notLoadedText });
    expect(storage.document().tasks).toEqual([task("t1", 0)]);
  });

  it("applies settings on the page without saving them", async () => {
    await store.getState().updateSettings({ colorTheme: "oled" });
    expect(store.getState().settings.colorTheme).toBe("oled");
    expect(host.callsOf("save_storage_data")).toHaveLength(0);
    expect(JSON.parse(window.localStorage.getItem("quillmet.appearance")!)).toEqual({
      theme: "system",
      colorTheme: "oled",
    });
  });

  it("still saves the active timer", async () => {
    await store.getState().saveActiveTimer(null);
    expect(storage.lastSave()).toEqual({ activeTimer: null });
  });

  it("saves normally once a repeated load succeeds", async () => {
    await store.getState().loadData();
    expect(store.getState()).toMatchObject({ isDocumentLoaded: true, error: null });
    await store.getState().addTask({ title: "Nueva" });
    expect((storage.document().tasks as unknown[]).length).toBe(2);
    expect(storage.document().sessions).toEqual([session("s1")]);
  });
});

describe("record actions", () => {
  const seed = () =>
    documentWith({
      tasks: [task("t1", 0, { custom: "x" }), task("t2", 5), task("t3", 2)],
      sessions: [session("s1", { taskId: "t1" }), session("s2", { taskId: "t2" })],
      activeTimer: pausedTimer,
    });

  type Stored = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
  // Each case: the action, a check of the stored document after it, and the
  // members its save carried.
  const cases: [
    string,
    (s: DataState) => Promise<unknown>,
    (stored: Stored, result: unknown) => void,
    string[],
  ][] = [
    [
      "addSession puts the session first with a generated id and no empty keys",
      (s) => s.addSession({ ...session("mine"), taskId: undefined, note: "" }),
      (stored, result) => {
        expect(stored.sessions.map((x: Stored) => x.id)).toEqual([idFor("sess"), "s1", "s2"]);
        expect(stored.sessions[0]).not.toHaveProperty("taskId");
        expect(stored.sessions[0].note).toBe("");
        expect(result).toEqual(stored.sessions[0]);
      },
      ["sessions"],
    ],
    [
      "addTask appends with the next order, its creation time and status pendiente",
      (s) => s.addTask({ title: "Nueva", projectId: "proj-study" }),
      (stored, result) => {
        expect(stored.tasks[3]).toEqual({
          id: idFor("task"),
          title: "Nueva",
          projectId: "proj-study",
          status: "pendiente",
          createdAt: clockIso,
          completedAt: null,
          order: 6,
        });
        expect(result).toEqual(stored.tasks[3]);
      },
      ["tasks"],
    ],
    [
      "addTask keeps a given order",
      (s) => s.addTask({ title: "Nueva", order: 1, id: "mine" }),
      (stored) => expect(stored.tasks[3]).toMatchObject({ id: idFor("task"), order: 1 }),
      ["tasks"],
    ],
    [
      "updateTask lays changes over the task, keeping unknown fields",
      (s) => s.updateTask("t1", { status: "completada", completedAt: clockIso }),
      (stored) =>
        expect(stored.tasks[0]).toEqual(
          task("t1", 0, { custom: "x", status: "completada", completedAt: clockIso }),
        ),
      ["tasks"],
    ],
    [
      "updateTask with a field named without value removes it",
      (s) => s.updateTask("t1", { projectId: undefined, custom: undefined } as Partial<Task>),
      (stored) => expect(stored.tasks[0]).toEqual(task("t1", 0)),
      ["tasks"],
    ],
    [
      "reorderTasks numbers the named tasks and leaves the others",
      (s) => s.reorderTasks(["t3", "t1"]),
      (stored) =>
        expect(stored.tasks.map((x: Stored) => [x.id, x.order])).toEqual([
          ["t1", 1],
          ["t2", 5],
          ["t3", 0],
        ]),
      ["tasks"],
    ],
    [
      "deleteTask removes the task and every reference to it",
      (s) => s.deleteTask("t1"),
      (stored) => {
        expect(stored.tasks.map((x: Stored) => x.id)).toEqual(["t2", "t3"]);
        expect(stored.sessions).toEqual([session("s1"), session("s2", { taskId: "t2" })]);
        expect(stored.activeTimer).not.toHaveProperty("taskId");
        expect(stored.activeTimer.projectId).toBe("proj-deepwork");
      },
      ["activeTimer", "sessions", "tasks"],
    ],
    [
      "deleteProject removes only the project",
      (s) => s.deleteProject("proj-deepwork"),
      (stored) => {
        expect(stored.projects.map((x: Stored) => x.id)).toEqual([
          "proj-coding",
          "proj-study",
          "proj-admin",
        ]);
        expect(stored.sessions.every((x: Stored) => x.projectId === "proj-deepwork")).toBe(true);
        expect(stored.activeTimer.projectId).toBe("proj-deepwork");
      },
      ["projects"],
    ],
    [
      "addProject appends, unarchived, with a generated id",
      (s) =>
        s.addProject({ id: "proj-mine", name: "Mío", color: "#F43F5E", isArchived: true } as never),
      (stored, result) => {
        expect(stored.projects[4]).toEqual({
          id: idFor("proj"),
          name: "Mío",
          color: "#F43F5E",
          isArchived: false,
          createdAt: clockIso,
        });
        expect(result).toEqual(stored.projects[4]);
      },
      ["projects"],
    ],
    [
      "archiveProject archives by default",
      (s) => s.archiveProject("proj-study"),
      (stored) => expect(stored.projects[2]).toMatchObject({ id: "proj-study", isArchived: true }),
      ["projects"],
    ],
    [
      "archiveProject with false restores",
      (s) => s.archiveProject("proj-study", false),
      (stored) => expect(stored.projects[2]).toMatchObject({ isArchived: false }),
      ["projects"],
    ],
    [
      "addPreset appends a custom preset",
      (s) =>
        s.addPreset({ name: "Mío", workMin: 40, shortBreakMin: 8, longBreakMin: 20, cycles: 3 }),
      (stored) => expect(stored.presets[3]).toMatchObject({ id: idFor("preset"), isCustom: true }),
      ["presets"],
    ],
    [
      "updatePreset and deletePreset act on one preset",
      async (s) => {
        await s.updatePreset("preset-quick", { workMin: 20 });
        await store.getState().deletePreset("preset-extended");
      },
      (stored) =>
        expect(stored.presets.map((x: Stored) => [x.id, x.workMin])).toEqual([
          ["preset-classic", 25],
          ["preset-quick", 20],
        ]),
      ["presets"],
    ],
    [
      "updateSession and deleteSession act on one session",
      async (s) => {
        await s.updateSession("s2", { focusRating: 4 });
        await store.getState().deleteSession("s1");
      },
      (stored) =>
        expect(stored.sessions).toEqual([session("s2", { taskId: "t2", focusRating: 4 })]),
      ["sessions"],
    ],
    [
      "an unknown identifier changes nothing but still saves",
      (s) => s.updateTask("nadie", { title: "X" }),
      (stored) => expect(stored.tasks).toEqual(seed().tasks),
      ["tasks"],
    ],
  ];

  it.each(cases)("%s", async (_label, act, check, carried) => {
    const state = await loadedStore(seed());
    const result = await act(state);
    // A change sends the members it changed, and nothing else.
    expect(Object.keys(storage.lastSave() ?? {}).sort()).toEqual(carried);
    // The history goes as the change the action made, never whole.
    for (const request of storage.requests()) {
      expect(request.data).not.toHaveProperty("sessions");
    }
    const stored = storage.document();
    check(stored, result);
    // What is stored is what the store holds.
    const now = store.getState();
    expect({ ...stored, schemaVersion: undefined }).toEqual(
      JSON.parse(
        JSON.stringify({
          projects: now.projects,
          tasks: now.tasks,
          sessions: now.sessions,
          presets: now.presets,
          settings: now.settings,
          activeTimer: now.activeTimer,
        }),
      ),
    );
  });
});

describe("the change each session action records", () => {
  // Readers that keep facts per list apply the change instead of reading
  // the new list whole, so the change must say exactly what the action did.
  const seed = () =>
    documentWith({
      activeTimer: pausedTimer,
      sessions: [
        session("s1", { taskId: "t1" }),
        null,
        session("s2"),
        session("s3", { taskId: "t1" }),
      ],
    });
  const recovered = {
    projectId: "p1",
    startedAt: "2026-12-15T08:00:00.000Z",
    endedAt: "2026-12-15T08:20:00.000Z",
    durationSec: 1200,
    type: "pomodoro" as const,
  };
  it.each<[string, (s: DataState) => Promise<unknown>, number[], number[]]>([
    ["a new session", (s) => s.addSession(session("nueva")), [], [0]],
    ["a kept recovered phase", (s) => s.keepRecoveredTimer(recovered), [], [0]],
    ["an edited session", (s) => s.updateSession("s2", { note: "otra" }), [2], [2]],
    ["a deleted session", (s) => s.deleteSession("s2"), [2], []],
    ["a deleted task, out of its sessions", (s) => s.deleteTask("t1"), [0, 3], [0, 3]],
  ])("%s", async (_label, act, removed, added) => {
    const state = await loadedStore(seed());
    const before = state.sessions;
    await act(state);
    const after = store.getState().sessions;
    expect(changeOf(after)).toEqual({ from: before, removed, added });
    expect(changeOf(after)?.from).toBe(before);
    // The elements that the change leaves alone are the same records, in order.
    const kept = before.filter((_, position) => !removed.includes(position));
    const untouched = after.filter((_, position) => !added.includes(position));
    expect(untouched).toHaveLength(kept.length);
    untouched.forEach((element, at) => expect(element).toBe(kept[at]));
  });

  it.each<[string, (s: DataState) => Promise<unknown>]>([
    ["an edit of no session", (s) => s.updateSession("ninguna", { note: "x" })],
    ["a deletion of no session", (s) => s.deleteSession("ninguna")],
    ["a deleted task that no session names", (s) => s.deleteTask("t9")],
  ])("%s keeps the list itself, and no save carries it", async (_label, act) => {
    const state = await loadedStore(documentWith({ ...seed(), tasks: [task("t9", 0)] }));
    const before = state.sessions;
    // A failed save of the history before it: the next one carries it anyway.
    storage.answerFailure("Disco lleno");
    await state.addSession(session("nueva"));
    storage.answerFailure(null);
    await state.saveData();
    const saves = storage.saves().length;
    const shown = store.getState().sessions;
    await act(store.getState());
    expect(store.getState().sessions).toBe(shown);
    expect(
      storage
        .saves()
        .slice(saves)
        .some((save) => "sessions" in save),
    ).toBe(false);
    expect(store.getState().error).toBeNull();
    expect(before).not.toBe(shown);
  });

  it("records none for a loaded or imported list", async () => {
    const state = await loadedStore(seed());
    expect(changeOf(state.sessions)).toBeNull();
    await state.saveImportedDocument({ sessions: [session("importada")] });
    expect(changeOf(store.getState().sessions)).toBeNull();
  });
});

describe("updateSettings", () => {
  it("lays changes over the settings, saves and rewrites the appearance on any change", async () => {
    const state = await loadedStore(documentWith({ settings: { theme: "light", futureKey: 1 } }));
    await state.updateSettings({ soundVolume: 0.5 });
    expect(JSON.parse(window.localStorage.getItem("quillmet.appearance")!)).toEqual({
      theme: "light",
      colorTheme: "aurora",
    });
    expect(storage.lastSave()!.settings).toEqual({
      ...defaultSettings(),
      theme: "light",
      soundVolume: 0.5,
      futureKey: 1,
    });
  });

  it("removes a setting named without a value", async () => {
    const state = await loadedStore(documentWith({ settings: { streakMinMinutes: 30 } }));
    await state.updateSettings({ streakMinMinutes: undefined });
    expect(store.getState().settings).not.toHaveProperty("streakMinMinutes");
  });

  it("ignores a local storage that cannot be written", async () => {
    const state = await loadedStore();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("QuotaExceededError");
    });
    await expect(state.updateSettings({ theme: "dark" })).resolves.toBeUndefined();
    expect(storage.document().settings).toMatchObject({ theme: "dark" });
  });
});

describe("pending rating", () => {
  it("is set and cleared without saving", async () => {
    const state = await loadedStore();
    state.setPendingRatingSession("sess_1_a");
    expect(store.getState().pendingRatingSessionId).toBe("sess_1_a");
    store.getState().setPendingRatingSession(null);
    expect(store.getState().pendingRatingSessionId).toBeNull();
    expect(host.callsOf("save_storage_data")).toHaveLength(0);
  });
});

describe("createPageDataStore", () => {
  it("gives each caller a fresh store with the defaults", async () => {
    await loadedStore(documentWith({ tasks: [task("t1", 0)] }));
    const fresh = createPageDataStore().getState();
    expect(fresh).toMatchObject({
      isLoaded: false,
      isDocumentLoaded: false,
      tasks: [],
      settings: defaultSettings(),
      error: null,
      storagePath: "",
    });
  });
});
