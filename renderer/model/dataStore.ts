// The page's holder of the user's document. Every change of a record or a
// setting is made in memory at once and then saved through the host, which
// lays what it receives over the stored document. What each save carries,
// what a failed one puts back and when the error clears are the rules of
// `documentSaves.ts`; this file wires them to the actions, the staged load
// and the waits.
import { createStore, type StoreApi } from "zustand/vanilla";
import { dataFolderNoteOf, type DataFolderNote } from "./dataFolderNote";
import { defaultSettings } from "./defaults";
import { makeRecordId } from "./ids";
import {
  hasId,
  isObject,
  isRecoverableTimer,
  layOver,
  nextTaskOrder,
  withoutTaskReference,
  withoutUndefined,
} from "./records";
import { withFirst, withReplaced, without } from "./listChanges";
import {
  createDocumentSaves,
  historyAfterFailedClear,
  listOf,
  nonEmptyText,
  rejectionText,
} from "./documentSaves";
import {
  appearanceStorageKey,
  normalizeColorTheme,
  type ActiveTimer,
  type AppearancePrefs,
  type NewPreset,
  type NewProject,
  type NewSession,
  type NewTask,
  type Preset,
  type Project,
  type RecordListKey,
  type Session,
  type Settings,
  type StagedStorageResponse,
  type StorageResponse,
  type StorageSaveOutcome,
  type StorageSaveRequest,
  type Task,
} from "./types";

export { importSaveFailedText, saveFailedText, timerSaveFailedText } from "./documentSaves";

export const loadFailedText = "No se pudieron cargar los datos.";
export const notLoadedText =
  "Los datos no se han cargado, así que el cambio no se ha guardado. Vuelve a cargar los datos.";

/** How long a list sent after the rest of the document waits for the page to say it has drawn. */
const listReadDelayMs = 1000;

export interface StorageApi {
  getStorageData(): Promise<StorageResponse>;
  /**
   * Lays the request's `data` over the stored document and applies its
   * changes. The answer carries no document: nothing on the page reads it,
   * and with a long history it is megabytes.
   */
  saveStorageData(request: StorageSaveRequest): Promise<StorageSaveOutcome>;
  /**
   * The load, answered without a long record list when the document came
   * with one cut out, and that list once read, which starts only when
   * `beforeListRead` settles. A storage without it loads whole.
   */
  getStorageDataInStages?(beforeListRead: () => Promise<void>): Promise<StagedStorageResponse>;
}

export interface DataStoreOptions {
  /** Where the document is read and saved: the host's storage bridge in the application. */
  storage: StorageApi;
  /** Epoch milliseconds, for identifiers and creation times. */
  now?: () => number;
  /** A fraction in [0, 1), for the random part of identifiers. */
  random?: () => number;
}

export interface DataState {
  /**
   * True once the load has answered, with or without success. One record
   * list of the document may still be coming in then (`pendingList`).
   */
  isLoaded: boolean;
  isLoading: boolean;
  /**
   * True once a load has succeeded. Until then `saveData` and the record
   * actions are refused, so stored records the page never saw are not
   * replaced by empty lists; `loadData` may be called again.
   */
  isDocumentLoaded: boolean;
  /**
   * The record list of the loaded document still being read, which reads
   * empty until it is in; null once the document is whole. `saveData` and
   * record changes made meanwhile wait for it.
   */
  pendingList: RecordListKey | null;
  isFallback: boolean;
  storagePath: string;
  /** How the host chose the data folder, once an answer has said it. */
  dataFolder: DataFolderNote | null;
  projects: Project[];
  tasks: Task[];
  /** Last recorded first. */
  sessions: Session[];
  presets: Preset[];
  settings: Settings;
  activeTimer: ActiveTimer | null;
  /** A stored timer found at load that waits to be resumed, saved or discarded. */
  pendingRecoveredTimer: ActiveTimer | null;
  /** The just-recorded work session that waits for its focus rating. */
  pendingRatingSessionId: string | null;
  /**
   * Text of the last failed load or save; null after a success that leaves
   * no member whose save failed unstored.
   */
  error: string | null;
  /**
   * The host's text when the last save was stored but its durability could
   * not be confirmed (a folder flush that failed); null once a save is.
   */
  unconfirmed: string | null;

  /** Loads the document; resolves once it is whole, or the load has failed. */
  loadData(): Promise<void>;
  /**
   * Says that the page has drawn the loaded document: a record list still
   * to come is read from now on, no longer taking the page's thread and
   * cores from its first view. Without this call it is read after a while.
   */
  documentShown(): void;
  /** Settles once no record list of the document is still coming in (at once when none is). */
  untilWhole(): Promise<void>;
  /**
   * Saves the members of the document that the host may not hold yet: those
   * changed since they were last sent, and those whose save failed. With
   * nothing to send it still saves, so the answer's state is read again.
   */
  saveData(): Promise<void>;
  /**
   * Sets the active timer and saves it with the members whose save failed
   * (alone when none did). While a save that carries other members is
   * unanswered it waits for that answer first (`documentSaves.ts`).
   */
  saveActiveTimer(timer: ActiveTimer | null): Promise<void>;
  /**
   * For a page about to go (the program ends, the page reloads): sends now
   * the timer's save that waits behind a save under way, which the page
   * would otherwise never send.
   */
  sendWaitingSaves(): void;
  /**
   * Ends the recovery offer and stores null as the active timer, unless
   * `keepActiveTimer` says that the engine now holds the stored timer.
   */
  clearRecoveredTimer(options?: { keepActiveTimer?: boolean }): void;
  /**
   * Records the offered timer's phase as a session and ends the offer. The
   * session and the null active timer go out in one save, so a stop between
   * two writes can never offer the recorded phase again and record it twice.
   * With `keepActiveTimer` the stored timer stays (the engine holds it).
   * Resolves to the stored session, or null when the change was refused.
   */
  keepRecoveredTimer(
    session: NewSession,
    options?: { keepActiveTimer?: boolean },
  ): Promise<Session | null>;
  setPendingRatingSession(sessionId: string | null): void;

  /** Resolves to the stored session, or null when the change was refused. */
  addSession(session: NewSession): Promise<Session | null>;
  updateSession(id: string, changes: Partial<Session>): Promise<void>;
  deleteSession(id: string): Promise<void>;

  /** Resolves to the stored task, or null when the change was refused. */
  addTask(task: NewTask): Promise<Task | null>;
  updateTask(id: string, changes: Partial<Task>): Promise<void>;
  reorderTasks(ids: readonly string[]): Promise<void>;
  deleteTask(id: string): Promise<void>;

  /** Resolves to the stored project, or null when the change was refused. */
  addProject(project: NewProject): Promise<Project | null>;
  updateProject(id: string, changes: Partial<Project>): Promise<void>;
  archiveProject(id: string, archived?: boolean): Promise<void>;
  deleteProject(id: string): Promise<void>;

  /** Resolves to the stored preset, or null when the change was refused. */
  addPreset(preset: NewPreset): Promise<Preset | null>;
  updatePreset(id: string, changes: Partial<Preset>): Promise<void>;
  deletePreset(id: string): Promise<void>;

  updateSettings(changes: Partial<Settings>): Promise<void>;

  /**
   * Empties the session history and saves it. Resolves to whether the save
   * succeeded; when it did not, the sessions come back.
   */
  clearSessions(): Promise<boolean>;
  /**
   * Saves an imported document whole and makes it the store's document at
   * once, so that no save made before the page reloads (a session recorded
   * meanwhile, a settings change) carries the old records over the import.
   * Record and settings changes made while its save is unanswered wait for
   * the answer; when the save fails, what it changed is put back, but for
   * what the store changed since (the timer), so nothing of it is stored.
   */
  saveImportedDocument(document: object): Promise<StorageSaveOutcome>;
}

/** A data store; the application binds its own to React in state/dataStore.ts. */
export type DataStoreApi = StoreApi<DataState>;

type RecordLists = Pick<DataState, "projects" | "tasks" | "sessions" | "presets" | "activeTimer">;

/** Whether two settings objects hold the same keys with the same values, one level deep. */
function sameSettings(shown: Settings, stored: unknown): boolean {
  if (!isObject(stored)) return false;
  const values = shown as unknown as Record<string, unknown>;
  const keys = Object.keys(values);
  if (keys.length !== Object.keys(stored).length) return false;
  return keys.every((key) => key in stored && Object.is(values[key], stored[key]));
}

function writeAppearance(settings: Settings): void {
  const prefs: AppearancePrefs = { theme: settings.theme, colorTheme: settings.colorTheme };
  try {
    window.localStorage.setItem(appearanceStorageKey, JSON.stringify(prefs));
  } catch {
    // Only the next start's first frame depends on it; the document holds the truth.
  }
}

export function createDataStore(options: DataStoreOptions): DataStoreApi {
  const storage = options.storage;
  const now = options.now ?? Date.now;
  const random = options.random ?? Math.random;
  let loadInFlight: Promise<void> | null = null;

  return createStore<DataState>()((set, get) => {
    const saves = createDocumentSaves({
      save: (request) => storage.saveStorageData(request),
      read: get,
      write: set,
    });

    const refuseUnlessLoaded = (): boolean => {
      if (get().isDocumentLoaded) return false;
      set({ error: notLoadedText });
      return true;
    };

    /**
     * Waits while a change may not be made yet: while the list of a staged
     * load is read, and while an import's save is unanswered (made on the
     * imported records, a change would store them should the import fail;
     * made on the old ones, it would carry them over the import). At once,
     * with no wait, when neither is under way, so a save goes out before
     * its action returns.
     */
    const changesMayGo = (): Promise<void> | null => {
      if (listReading === null && saves.importUnderway() === null) return null;
      return (async () => {
        for (;;) {
          if (listReading !== null) await untilWhole();
          const importing = saves.importUnderway();
          if (importing === null) return;
          await importing;
        }
      })();
    };

    /** Applies a change of the record lists, then saves what changed. */
    const changeRecords = async (
      change: (state: DataState) => Partial<RecordLists>,
    ): Promise<boolean> => {
      const waiting = changesMayGo();
      if (waiting !== null) await waiting;
      if (refuseUnlessLoaded()) return false;
      set(change(get()));
      await get().saveData();
      return true;
    };

    const isoNow = () => new Date(now()).toISOString();
    const newId = (prefix: Parameters<typeof makeRecordId>[0]) =>
      makeRecordId(prefix, now(), random());

    // The list of a load answered in stages is being read while this is
    // set: `saveData` and record changes wait for it, since made on the
    // empty list the store holds meanwhile they would store it over the
    // history.
    let listReading: Promise<void> | null = null;
    // Lets that list be read: the page has drawn the rest.
    let releaseList: (() => void) | null = null;

    const untilWhole = async (): Promise<void> => {
      while (listReading !== null) await listReading.catch(() => undefined);
    };

    /**
     * Takes in the list that came after the rest of the document; one that
     * cannot be read leaves the document unloaded, so nothing is saved.
     * Whatever a subscriber does with the news, the wait ends here.
     */
    const readLater = (
      later: NonNullable<StagedStorageResponse["later"]>,
      revisions: unknown,
    ): Promise<void> =>
      later.list.then(
        (list) => {
          listReading = null;
          saves.hostHolds({ [later.key]: list }, revisions);
          set({ [later.key]: list, pendingList: null, isLoading: false });
        },
        (error: unknown) => {
          listReading = null;
          set({
            isDocumentLoaded: false,
            pendingList: null,
            isLoading: false,
            error: rejectionText(error, loadFailedText),
          });
        },
      );

    const load = async (): Promise<void> => {
      set({ isLoading: true });
      let release = () => {};
      const released = new Promise<void>((resolve) => (release = resolve));
      releaseList = release;
      try {
        const { response, later } = storage.getStorageDataInStages
          ? await storage.getStorageDataInStages(() => released)
          : { response: await storage.getStorageData(), later: null };
        const document =
          response?.success === true && isObject(response.data) ? response.data : null;
        if (!document) {
          set({
            isLoaded: true,
            isLoading: false,
            isFallback: response?.isFallback === true,
            storagePath: nonEmptyText(response?.storagePath) ?? "",
            dataFolder: dataFolderNoteOf(response?.dataFolder),
            error: nonEmptyText(response?.error) ?? loadFailedText,
          });
          return;
        }
        const storedTimer = isObject(document.activeTimer) ? document.activeTimer : null;
        const storedSettings = isObject(document.settings) ? document.settings : {};
        const settings = { ...get().settings, ...storedSettings };
        settings.colorTheme = normalizeColorTheme(settings.colorTheme);
        // What the host holds is the document as it came. A member that the
        // store reads otherwise (a list that is no list, settings laid over
        // the page's defaults or with an unknown colour theme) differs from
        // it, and the next save writes what the store shows.
        saves.hostHolds(
          {
            projects: document.projects,
            tasks: document.tasks,
            sessions: document.sessions,
            presets: document.presets,
            settings: sameSettings(settings, document.settings) ? settings : document.settings,
            activeTimer: document.activeTimer,
          },
          response.revisions,
        );
        // Set before the store says it is loaded, so no change slips in between.
        listReading = later === null ? null : readLater(later, response.revisions);
        set({
          isLoaded: true,
          isLoading: later !== null,
          isDocumentLoaded: true,
          pendingList: later?.key ?? null,
          isFallback: response.isFallback === true,
          storagePath: nonEmptyText(response.storagePath) ?? "",
          dataFolder: dataFolderNoteOf(response.dataFolder),
          projects: listOf(document.projects),
          tasks: listOf(document.tasks),
          sessions: listOf(document.sessions),
          presets: listOf(document.presets),
          settings,
          activeTimer: storedTimer,
          pendingRecoveredTimer: isRecoverableTimer(storedTimer) ? storedTimer : null,
          error: null,
          unconfirmed: nonEmptyText(response.unconfirmed),
        });
        if (listReading !== null) {
          // A page that never says it has drawn (a window that stays hidden
          // draws nothing) gets its list a moment later all the same.
          const late = setTimeout(release, listReadDelayMs);
          try {
            await listReading;
          } finally {
            clearTimeout(late);
          }
          if (!get().isDocumentLoaded) return;
        }
        // A mark on the page's timeline: the start-up benchmark reads when
        // the stored document was whole.
        performance.mark?.("quillmet:document-loaded");
      } catch (error) {
        set({ isLoaded: true, isLoading: false, error: rejectionText(error, loadFailedText) });
      } finally {
        release();
        releaseList = null;
      }
    };

    return {
      isLoaded: false,
      isLoading: false,
      isDocumentLoaded: false,
      pendingList: null,
      isFallback: false,
      storagePath: "",
      dataFolder: null,
      projects: [],
      tasks: [],
      sessions: [],
      presets: [],
      settings: defaultSettings(),
      activeTimer: null,
      pendingRecoveredTimer: null,
      pendingRatingSessionId: null,
      error: null,
      unconfirmed: null,

      loadData() {
        // A second call while one runs waits for the same answer.
        loadInFlight ??= load().finally(() => {
          loadInFlight = null;
        });
        return loadInFlight;
      },

      documentShown() {
        releaseList?.();
      },

      untilWhole,

      async saveData() {
        const waiting = changesMayGo();
        if (waiting !== null) await waiting;
        if (refuseUnlessLoaded()) return;
        await saves.saveChanges();
      },

      async saveActiveTimer(timer) {
        // Every few seconds while a phase runs: nothing here may look at the
        // record lists, so its cost does not grow with the history.
        set({ activeTimer: timer });
        await saves.saveTimer();
      },

      sendWaitingSaves() {
        saves.sendWaitingTimerSave();
      },

      clearRecoveredTimer(options = {}) {
        set({ pendingRecoveredTimer: null });
        if (options.keepActiveTimer !== true) void get().saveActiveTimer(null);
      },

      async keepRecoveredTimer(session, options = {}) {
        const stored = withoutUndefined({ ...session, id: newId("sess") }) as Session;
        const done = await changeRecords((state) => ({
          sessions: withFirst(state.sessions, stored),
          activeTimer: options.keepActiveTimer === true ? state.activeTimer : null,
        }));
        set({ pendingRecoveredTimer: null });
        return done ? stored : null;
      },

      setPendingRatingSession(sessionId) {
        set({ pendingRatingSessionId: sessionId });
      },

      async addSession(session) {
        const stored = withoutUndefined({ ...session, id: newId("sess") }) as Session;
        const done = await changeRecords((state) => ({
          sessions: withFirst(state.sessions, stored),
        }));
        return done ? stored : null;
      },

      async updateSession(id, changes) {
        await changeRecords((state) => ({
          sessions: withReplaced(
            state.sessions,
            (session) => hasId(session, id),
            (session) => layOver(session, changes),
          ),
        }));
      },

      async deleteSession(id) {
        await changeRecords((state) => ({
          sessions: without(state.sessions, (session) => hasId(session, id)),
        }));
      },

      async addTask(task) {
        let stored: Task | null = null;
        const done = await changeRecords((state) => {
          const order =
            typeof task.order === "number" && Number.isFinite(task.order)
              ? task.order
              : nextTaskOrder(state.tasks);
          stored = withoutUndefined({
            ...task,
            id: newId("task"),
            status: task.status ?? "pendiente",
            createdAt: isoNow(),
            completedAt: null,
            order,
          }) as Task;
          return { tasks: [...state.tasks, stored] };
        });
        return done ? stored : null;
      },

      async updateTask(id, changes) {
        await changeRecords((state) => ({
          tasks: state.tasks.map((task) => (hasId(task, id) ? layOver(task, changes) : task)),
        }));
      },

      async reorderTasks(ids) {
        const positions = new Map<string, number>();
        ids.forEach((id, position) => {
          if (!positions.has(id)) positions.set(id, position);
        });
        await changeRecords((state) => ({
          tasks: state.tasks.map((task) => {
            const position = isObject(task) ? positions.get(task.id) : undefined;
            return position === undefined ? task : { ...task, order: position };
          }),
        }));
      },

      async deleteTask(id) {
        await changeRecords((state) => ({
          tasks: state.tasks.filter((task) => !hasId(task, id)),
          sessions: withReplaced(
            state.sessions,
            (session) => isObject(session) && session.taskId === id,
            (session) => withoutTaskReference(session, id),
          ),
          activeTimer: withoutTaskReference(state.activeTimer, id),
        }));
      },

      async addProject(project) {
        const stored = withoutUndefined({
          ...project,
          id: newId("proj"),
          isArchived: false,
          createdAt: isoNow(),
        }) as Project;
        const done = await changeRecords((state) => ({ projects: [...state.projects, stored] }));
        return done ? stored : null;
      },

      async updateProject(id, changes) {
        await changeRecords((state) => ({
          projects: state.projects.map((project) =>
            hasId(project, id) ? layOver(project, changes) : project,
          ),
        }));
      },

      async archiveProject(id, archived = true) {
        await get().updateProject(id, { isArchived: archived });
      },

      async deleteProject(id) {
        // Sessions, tasks and the timer keep naming it; readers show a fallback.
        await changeRecords((state) => ({
          projects: state.projects.filter((project) => !hasId(project, id)),
        }));
      },

      async addPreset(preset) {
        const stored = withoutUndefined({
          ...preset,
          id: newId("preset"),
          isCustom: true,
        }) as Preset;
        const done = await changeRecords((state) => ({ presets: [...state.presets, stored] }));
        return done ? stored : null;
      },

      async updatePreset(id, changes) {
        await changeRecords((state) => ({
          presets: state.presets.map((preset) =>
            hasId(preset, id) ? layOver(preset, changes) : preset,
          ),
        }));
      },

      async deletePreset(id) {
        await changeRecords((state) => ({
          presets: state.presets.filter((preset) => !hasId(preset, id)),
        }));
      },

      async updateSettings(changes) {
        // Laid over the imported settings once their save is answered, or
        // over the ones put back should it fail: never stored over either.
        const importing = saves.importUnderway();
        if (importing !== null) await importing;
        // Settings take effect on the page even when the save is refused.
        const settings = layOver(get().settings, changes);
        set({ settings });
        if (typeof settings.colorTheme === "string") writeAppearance(settings);
        await get().saveData();
      },

      async clearSessions() {
        const waiting = changesMayGo();
        if (waiting !== null) await waiting;
        if (refuseUnlessLoaded()) return false;
        const cleared = get().sessions;
        const emptied: Session[] = [];
        set({ sessions: emptied });
        let recordedMeanwhile = false;
        const response = await saves.saveChanges(() => {
          recordedMeanwhile = get().sessions !== emptied;
          set({ sessions: historyAfterFailedClear(cleared, emptied, get().sessions) });
        });
        if (response.success) return true;
        // Their own save went out with the short list and may have stored it
        // over the history, so the history is written back at once rather
        // than at the next change.
        if (recordedMeanwhile) await saves.saveChanges();
        return false;
      },

      async saveImportedDocument(document) {
        const waiting = changesMayGo();
        if (waiting !== null) await waiting;
        if (refuseUnlessLoaded()) return { success: false, error: notLoadedText };
        const response = await saves.saveImport(document);
        if (response.success) writeAppearance(get().settings);
        return response;
      },
    };
  });
}
