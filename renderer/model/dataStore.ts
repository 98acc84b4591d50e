// The page's holder of the user's document. Every change of a record or a
// setting is made in memory at once and then saved through the host: the
// whole document after record and settings changes, the active timer alone
// for the timer's own saves (the host merges it into the stored document).
import { createStore, type StoreApi } from "zustand/vanilla";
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
  type Task,
} from "./types";

export const loadFailedText = "No se pudieron cargar los datos.";
export const saveFailedText = "No se pudieron guardar los datos.";
export const timerSaveFailedText = "No se pudo guardar el temporizador.";
export const importSaveFailedText = "No se pudieron guardar los datos importados.";
export const notLoadedText =
  "Los datos no se han cargado, así que el cambio no se ha guardado. Vuelve a cargar los datos.";

/** How long a list sent after the rest of the document waits for the page to say it has drawn. */
const listReadDelayMs = 1000;

export interface StorageApi {
  getStorageData(): Promise<StorageResponse>;
  saveStorageData(data: object): Promise<StorageResponse>;
  /** The same save answered without the document; a storage without it answers whole. */
  saveStorageDataWithoutDocument?(data: object): Promise<StorageSaveOutcome>;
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
   * True once a load has succeeded. Until then whole saves and record
   * actions are refused, so stored records the page never saw are not
   * replaced by empty lists; `loadData` may be called again.
   */
  isDocumentLoaded: boolean;
  /**
   * The record list of the loaded document still being read, which reads
   * empty until it is in; null once the document is whole. Whole saves and
   * record changes made meanwhile wait for it.
   */
  pendingList: RecordListKey | null;
  isFallback: boolean;
  storagePath: string;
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
  /** Text of the last failed load or save; null after a success. */
  error: string | null;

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
  saveData(): Promise<void>;
  saveActiveTimer(timer: ActiveTimer | null): Promise<void>;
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
   * Empties the session history and saves the whole document. Resolves to
   * whether the save succeeded; when it did not, the sessions come back.
   */
  clearSessions(): Promise<boolean>;
  /**
   * Saves an imported document whole and makes it the store's document at
   * once, so that no save made before the page reloads (a session recorded
   * meanwhile, a settings change) carries the old records over the import.
   * When the save fails the store's records are put back.
   */
  saveImportedDocument(document: object): Promise<StorageResponse>;
}

/** A data store; the application binds its own to React in state/dataStore.ts. */
export type DataStoreApi = StoreApi<DataState>;

type RecordLists = Pick<DataState, "projects" | "tasks" | "sessions" | "presets" | "activeTimer">;
type DocumentState = RecordLists & Pick<DataState, "settings">;
const documentKeys = [
  "projects",
  "tasks",
  "sessions",
  "presets",
  "activeTimer",
  "settings",
] as const;

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** The text of a rejected call: the host rejects with plain texts, code may throw Errors. */
function rejectionText(error: unknown, fallback: string): string {
  if (error instanceof Error) return nonEmptyText(error.message) ?? fallback;
  return nonEmptyText(error) ?? fallback;
}

function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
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
    const answerSave = (response: StorageResponse | null | undefined, failureText: string) => {
      const current = get();
      const next = {
        isFallback: response?.isFallback === true,
        storagePath: nonEmptyText(response?.storagePath) ?? current.storagePath,
        error: response?.success === true ? null : (nonEmptyText(response?.error) ?? failureText),
      };
      // Nearly every answer (each heartbeat's among them) repeats what the
      // store holds; setting it anyway would wake every subscriber, the mini
      // window's snapshot among them, for nothing.
      if (
        next.isFallback === current.isFallback &&
        next.storagePath === current.storagePath &&
        next.error === current.error
      ) {
        return;
      }
      set(next);
    };

    // The store never reads the stored document back from a save: it asks
    // for the answer without it, which with a long history spares the host
    // and the page megabytes of text at every change and at every heartbeat
    // of a running timer. Only an import hands the document on to its caller.
    const saveWithoutDocument = (data: object): Promise<StorageSaveOutcome> =>
      storage.saveStorageDataWithoutDocument
        ? storage.saveStorageDataWithoutDocument(data)
        : storage.saveStorageData(data);

    // A save that the shell refuses ends in `error`, never in a rejection, so
    // no form or timer waits on a promise that nobody handles.
    const send = async (
      data: object,
      failureText: string,
      answer: "document" | "outcome" = "outcome",
    ): Promise<StorageResponse> => {
      let response: StorageResponse;
      try {
        response =
          answer === "outcome"
            ? await saveWithoutDocument(data)
            : await storage.saveStorageData(data);
      } catch (error) {
        const text = rejectionText(error, failureText);
        set({ error: text });
        return { success: false, error: text };
      }
      answerSave(response, failureText);
      if (response?.success === true) return response;
      return { ...response, success: false, error: get().error ?? failureText };
    };

    const refuseUnlessLoaded = (): boolean => {
      if (get().isDocumentLoaded) return false;
      set({ error: notLoadedText });
      return true;
    };

    /** Applies a change of the record lists, then saves the whole document. */
    const changeRecords = async (
      change: (state: DataState) => Partial<RecordLists>,
    ): Promise<boolean> => {
      if (listReading !== null) await untilWhole();
      if (refuseUnlessLoaded()) return false;
      set(change(get()));
      await get().saveData();
      return true;
    };

    const wholeDocument = (state: DataState) => {
      const { projects, tasks, sessions, presets, settings, activeTimer } = state;
      return { projects, tasks, sessions, presets, settings, activeTimer };
    };

    /**
     * Puts back the members that a failed save was meant to change, unless
     * something has changed them again since: such a change was saved on its
     * own, and the store must go on holding what the file holds.
     */
    const putBack = (before: DocumentState, attempted: DocumentState) => {
      const now = get();
      const restored: Partial<DocumentState> = {};
      for (const key of documentKeys) {
        if (now[key] === attempted[key]) Object.assign(restored, { [key]: before[key] });
      }
      set(restored);
    };

    const isoNow = () => new Date(now()).toISOString();
    const newId = (prefix: Parameters<typeof makeRecordId>[0]) =>
      makeRecordId(prefix, now(), random());

    // The list of a load answered in stages is being read while this is
    // set: whole saves and record changes wait for it, since made on the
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
    const readLater = (later: NonNullable<StagedStorageResponse["later"]>): Promise<void> =>
      later.list.then(
        (list) => {
          listReading = null;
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
            error: nonEmptyText(response?.error) ?? loadFailedText,
          });
          return;
        }
        const storedTimer = isObject(document.activeTimer) ? document.activeTimer : null;
        const storedSettings = isObject(document.settings) ? document.settings : {};
        const settings = { ...get().settings, ...storedSettings };
        settings.colorTheme = normalizeColorTheme(settings.colorTheme);
        // Set before the store says it is loaded, so no change slips in between.
        listReading = later === null ? null : readLater(later);
        set({
          isLoaded: true,
          isLoading: later !== null,
          isDocumentLoaded: true,
          pendingList: later?.key ?? null,
          isFallback: response.isFallback === true,
          storagePath: nonEmptyText(response.storagePath) ?? "",
          projects: listOf(document.projects),
          tasks: listOf(document.tasks),
          sessions: listOf(document.sessions),
          presets: listOf(document.presets),
          settings,
          activeTimer: storedTimer,
          pendingRecoveredTimer: isRecoverableTimer(storedTimer) ? storedTimer : null,
          error: null,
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
      projects: [],
      tasks: [],
      sessions: [],
      presets: [],
      settings: defaultSettings(),
      activeTimer: null,
      pendingRecoveredTimer: null,
      pendingRatingSessionId: null,
      error: null,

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
        if (listReading !== null) await untilWhole();
        if (refuseUnlessLoaded()) return;
        const { projects, tasks, sessions, presets, settings, activeTimer } = get();
        await send({ projects, tasks, sessions, presets, settings, activeTimer }, saveFailedText);
      },

      async saveActiveTimer(timer) {
        set({ activeTimer: timer });
        await send({ activeTimer: timer }, timerSaveFailedText);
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
        // Settings take effect on the page even when the save is refused.
        const settings = layOver(get().settings, changes);
        set({ settings });
        if (typeof settings.colorTheme === "string") writeAppearance(settings);
        await get().saveData();
      },

      async clearSessions() {
        if (listReading !== null) await untilWhole();
        if (refuseUnlessLoaded()) return false;
        const cleared = get().sessions;
        const emptied: Session[] = [];
        set({ sessions: emptied });
        const response = await send(wholeDocument(get()), saveFailedText);
        if (response.success) return true;
        // The history stays. Sessions recorded while the save was under way
        // are newer than the cleared ones, so they stay in front of them; the
        // next whole save writes them all back.
        const now = get().sessions;
        set({ sessions: now === emptied ? cleared : [...now, ...cleared] });
        return false;
      },

      async saveImportedDocument(document) {
        if (listReading !== null) await untilWhole();
        if (refuseUnlessLoaded()) return { success: false, error: notLoadedText };
        const imported = document as Record<string, unknown>;
        const before = wholeDocument(get());
        // The host lays the saved settings over the stored ones key by key; so does the store.
        const settings = {
          ...before.settings,
          ...(isObject(imported.settings) ? imported.settings : {}),
        } as Settings;
        settings.colorTheme = normalizeColorTheme(settings.colorTheme);
        set({
          projects: "projects" in imported ? listOf(imported.projects) : before.projects,
          tasks: "tasks" in imported ? listOf(imported.tasks) : before.tasks,
          sessions: "sessions" in imported ? listOf(imported.sessions) : before.sessions,
          presets: "presets" in imported ? listOf(imported.presets) : before.presets,
          settings,
          activeTimer:
            "activeTimer" in imported
              ? isObject(imported.activeTimer)
                ? (imported.activeTimer as unknown as ActiveTimer)
                : null
              : before.activeTimer,
        });
        const attempted = wholeDocument(get());
        const response = await send(document, importSaveFailedText, "document");
        if (response.success) {
          writeAppearance(settings);
          return response;
        }
        putBack(before, attempted);
        return response;
      },
    };
  });
}
