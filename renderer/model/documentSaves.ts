// The data store's saves: what each save carries, what a failed one puts
// back, and when the store stops saying that a save failed.
//
// - A record or settings save carries the members the host may not hold yet
//   (`saveLedger.ts`): those changed since last sent and those whose save
//   failed. When it carries the active timer while a save that carries
//   other members is unanswered, it carries those members as well, so the
//   stored timer never gets ahead of a session whose save may fail.
// - A record list goes as its change when the ledger knows one, so a new
//   session costs what it changed at any length of the history, a failed
//   one included. A change made while the save of the one before is under
//   way starts from that one's list: when that save fails, the host refuses
//   this one too, all of it (so a timer it carries is not stored ahead of
//   the session either), and names the list, which the next save sends
//   whole.
// - The timer's save carries the active timer and every member whose save
//   failed and that no save under way carries, so a failed change goes with
//   the next heartbeat and is stored as soon as the disk takes it. It never
//   goes out while a save that carries other members is unanswered: sent
//   alone it could move the stored timer on past a session whose save then
//   fails, and the next start would neither show the session nor offer its
//   phase. It waits for that answer and then sends the timer as the store
//   holds it by then (several timer saves that waited go as one). A page
//   about to go (the program ends, the page reloads) never sees that
//   answer: it sends the waiting save at once, with every member the saves
//   under way carry, so the timer is stored with them or not at all.
// - `error` is set by a failed answer and cleared only by a successful one
//   after which the host holds every member whose latest save failed, as
//   the store shows it (the same records, whatever list holds them). A
//   success of a save that did not carry them leaves the failure's text.
// - A save the host stored but could not confirm on the disk (its folder
//   flush failed after the file took the new bytes) is a success: nothing
//   is put back, since the file holds it; `unconfirmed` says so until a
//   stored save is confirmed.
// - What a failed save puts back is put back as its answer is taken, before
//   any later answer is, so a success that follows sees the store showing
//   what the host holds.
// - A failed emptying of the history brings the sessions back
//   (`historyAfterFailedClear`).
// - An import goes whole, every list of it under a fresh name (one it
//   keeps as loaded too); an emptied history goes whole (it has no
//   change). An import is put back when its save fails: each member it
//   changed goes back to what the store held before, unless the store
//   changed it again since (only the timer can, since every other change
//   waits for the import's answer).
import { dataFolderNoteOf, sameDataFolderNote, type DataFolderNote } from "./dataFolderNote";
import { isObject } from "./records";
import {
  createSaveLedger,
  documentKeys,
  type DocumentMembers,
  type SaveTicket,
} from "./saveLedger";
import {
  normalizeColorTheme,
  type ActiveTimer,
  type Preset,
  type Project,
  type Session,
  type Settings,
  type StorageSaveOutcome,
  type StorageSaveRequest,
  type Task,
} from "./types";

export const saveFailedText = "No se pudieron guardar los datos.";
export const timerSaveFailedText = "No se pudo guardar el temporizador.";
export const importSaveFailedText = "No se pudieron guardar los datos importados.";

/** The document's members as the data store holds them. */
export interface DocumentState {
  projects: Project[];
  tasks: Task[];
  sessions: Session[];
  presets: Preset[];
  settings: Settings;
  activeTimer: ActiveTimer | null;
}

/** What the data store shows of the document and of the last storage answer. */
export interface SavedState extends DocumentState {
  isFallback: boolean;
  storagePath: string;
  dataFolder: DataFolderNote | null;
  error: string | null;
  unconfirmed: string | null;
}

export interface SaveTarget {
  /** Lays the request's members and changes over the stored document (the storage's save). */
  save(request: StorageSaveRequest): Promise<StorageSaveOutcome>;
  read(): SavedState;
  write(patch: Partial<SavedState>): void;
}

export interface DocumentSaves {
  /** Records what the host holds, as a load answers it, with the answer's list revisions. */
  hostHolds(members: Partial<DocumentMembers>, revisions?: unknown): void;
  /**
   * Saves what the host may not hold yet; the save is sent before this
   * returns. `putBack` runs when it fails, as its answer is taken and before
   * any later one is: a success that follows then finds the store showing
   * what the host holds.
   */
  saveChanges(putBack?: () => void): Promise<StorageSaveOutcome>;
  /** Saves the store's active timer, with every member whose save failed. */
  saveTimer(): Promise<StorageSaveOutcome>;
  /**
   * Sends at once the timer's save that waits behind a save under way, with
   * the members of the saves under way; nothing when none waits. For a
   * page about to go, which would never see their answers.
   */
  sendWaitingTimerSave(): void;
  /**
   * Makes the imported document the store's at once and saves it whole;
   * when the save fails, what it changed is put back.
   */
  saveImport(document: object): Promise<StorageSaveOutcome>;
  /**
   * While an import's save is unanswered, a promise that settles once no
   * import is (with anything put back); null when none is.
   */
  importUnderway(): Promise<void> | null;
}

export function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** The text of a rejected call: the host rejects with plain texts, code may throw Errors. */
export function rejectionText(error: unknown, fallback: string): string {
  if (error instanceof Error) return nonEmptyText(error.message) ?? fallback;
  return nonEmptyText(error) ?? fallback;
}

export function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

/** The document's members as the store holds them. */
export function documentOf(state: DocumentState): DocumentState {
  const { projects, tasks, sessions, presets, settings, activeTimer } = state;
  return { projects, tasks, sessions, presets, settings, activeTimer };
}

/** The store's document once `imported` is laid over `before`, as the host lays it. */
function importedOver(before: DocumentState, imported: Record<string, unknown>): DocumentState {
  // The host lays the saved settings over the stored ones key by key; so does the store.
  let settings = before.settings;
  if (isObject(imported.settings)) {
    settings = { ...before.settings, ...imported.settings } as Settings;
    settings.colorTheme = normalizeColorTheme(settings.colorTheme);
  }
  const timer = imported.activeTimer;
  return {
    projects: "projects" in imported ? listOf(imported.projects) : before.projects,
    tasks: "tasks" in imported ? listOf(imported.tasks) : before.tasks,
    sessions: "sessions" in imported ? listOf(imported.sessions) : before.sessions,
    presets: "presets" in imported ? listOf(imported.presets) : before.presets,
    settings,
    activeTimer:
      "activeTimer" in imported
        ? isObject(timer)
          ? (timer as unknown as ActiveTimer)
          : null
        : before.activeTimer,
  };
}

/**
 * The members to put back after a failed save that took the store from
 * `before` to `attempted`: each one the store still holds as attempted.
 * One changed again since was changed by a save of its own, and the store
 * must go on holding what that save stored.
 */
export function putBackOf(
  before: DocumentState,
  attempted: DocumentState,
  now: DocumentState,
): Partial<DocumentState> {
  const restored: Partial<DocumentState> = {};
  for (const key of documentKeys) {
    if (now[key] === attempted[key] && attempted[key] !== before[key]) {
      Object.assign(restored, { [key]: before[key] });
    }
  }
  return restored;
}

/**
 * The history after a failed save of its emptying: the cleared sessions
 * come back, behind any recorded while the save was under way (they are
 * newer). `now` is the store's list when the failure is answered.
 */
export function historyAfterFailedClear(
  cleared: Session[],
  emptied: Session[],
  now: Session[],
): Session[] {
  return now === emptied ? cleared : [...now, ...cleared];
}

export function createDocumentSaves(target: SaveTarget): DocumentSaves {
  // Until a load says what the host holds, every member reads as changed.
  const ledger = createSaveLedger();
  // The answers still awaited of saves that carry more than the timer.
  const documentSavesUnderway = new Set<Promise<unknown>>();
  // The timer's save that waits for them, which later timer saves join,
  // and what sends it before its turn.
  let waitingTimerSave: Promise<StorageSaveOutcome> | null = null;
  let sendWaitingNow: (() => void) | null = null;
  // Set while an import's save is unanswered.
  let importAnswered: Promise<void> | null = null;
  const savesToWaitFor = (): Promise<unknown>[] =>
    importAnswered === null
      ? [...documentSavesUnderway]
      : [...documentSavesUnderway, importAnswered];

  const answerSave = (response: StorageSaveOutcome | null | undefined, failureText: string) => {
    const current = target.read();
    const succeeded = response?.success === true;
    let error = current.error;
    if (!succeeded) {
      // A change refused because the save before it failed tells the user
      // nothing new: that failure's own text (a full disk, say) stays.
      const stale = Array.isArray(response?.staleChanges) && response.staleChanges.length > 0;
      error =
        stale && current.error !== null
          ? current.error
          : (nonEmptyText(response?.error) ?? failureText);
    } else if (ledger.nothingFailed(current)) error = null;
    const next = {
      isFallback: response?.isFallback === true,
      storagePath: nonEmptyText(response?.storagePath) ?? current.storagePath,
      dataFolder: dataFolderNoteOf(response?.dataFolder) ?? current.dataFolder,
      error,
      // Only a stored save says whether the disk confirmed it.
      unconfirmed: succeeded ? nonEmptyText(response?.unconfirmed) : current.unconfirmed,
    };
    // Nearly every answer (each heartbeat's among them) repeats what the
    // store holds; setting it anyway would wake every subscriber, the mini
    // window's snapshot among them, for nothing.
    if (
      next.isFallback === current.isFallback &&
      next.storagePath === current.storagePath &&
      sameDataFolderNote(next.dataFolder, current.dataFolder) &&
      next.error === current.error &&
      next.unconfirmed === current.unconfirmed
    ) {
      return;
    }
    target.write(next);
  };

  const failedOutcome = (
    response: StorageSaveOutcome | null | undefined,
    failureText: string,
  ): StorageSaveOutcome => ({
    ...response,
    success: false,
    error: nonEmptyText(response?.error) ?? failureText,
  });

  // A save that the shell refuses ends in `error`, never in a rejection, so
  // no form or timer waits on a promise that nobody handles. `members` are
  // the document's members the save carries; an import sends its document
  // as it came instead, every list of it whole.
  const send = (
    members: Partial<DocumentMembers>,
    failureText: string,
    { imported, putBack }: { imported?: object; putBack?: () => void } = {},
  ): Promise<StorageSaveOutcome> => {
    const ticket: SaveTicket = ledger.sending(members, { whole: imported !== undefined });
    const request: StorageSaveRequest = { data: imported ?? members };
    if (Object.keys(ticket.changes).length > 0) {
      const data: Record<string, unknown> = { ...members };
      for (const key of Object.keys(ticket.changes)) delete data[key];
      request.data = data;
      request.changes = ticket.changes;
    }
    if (Object.keys(ticket.revisions).length > 0) request.revisions = ticket.revisions;
    const answered = (async (): Promise<StorageSaveOutcome> => {
      let response: StorageSaveOutcome;
      try {
        response = await target.save(request);
      } catch (error) {
        ledger.answered(ticket, false);
        putBack?.();
        const text = rejectionText(error, failureText);
        target.write({ error: text });
        return { success: false, error: text };
      }
      const succeeded = response?.success === true;
      ledger.answered(ticket, succeeded, response);
      if (!succeeded) putBack?.();
      answerSave(response, failureText);
      return succeeded ? response : failedOutcome(response, failureText);
    })();
    if (Object.keys(members).some((key) => key !== "activeTimer")) {
      documentSavesUnderway.add(answered);
      void answered.finally(() => documentSavesUnderway.delete(answered));
    }
    return answered;
  };

  const sendTimer = (alongside: Partial<DocumentMembers> = {}): Promise<StorageSaveOutcome> => {
    const state = target.read();
    const owed = ledger.owed(documentOf(state));
    const members = { ...alongside, ...owed, activeTimer: state.activeTimer };
    const carriesMore = Object.keys(members).some((key) => key !== "activeTimer");
    return send(members, carriesMore ? saveFailedText : timerSaveFailedText);
  };

  return {
    hostHolds: ledger.hostHolds,

    saveChanges(putBack) {
      const document = documentOf(target.read());
      let changed = ledger.unsent(document);
      // A timer stored ahead of a session whose save then fails would lose
      // it: the timer goes only with the members of the saves under way.
      if ("activeTimer" in changed && documentSavesUnderway.size > 0) {
        changed = { ...ledger.underway(document), ...changed };
      }
      return send(changed, saveFailedText, { putBack });
    },

    saveTimer() {
      if (savesToWaitFor().length === 0 && waitingTimerSave === null) return sendTimer();
      waitingTimerSave ??= (async () => {
        const early: { sent: Promise<StorageSaveOutcome> | null } = { sent: null };
        const sentEarly = new Promise<void>((resolve) => {
          sendWaitingNow = () => {
            sendWaitingNow = null;
            early.sent = sendTimer(ledger.underway(documentOf(target.read())));
            resolve();
          };
        });
        // Saves sent while this waits are waited for as well: each may
        // carry a session that the timer must not move on past.
        for (
          let waiting = savesToWaitFor();
          waiting.length > 0 && early.sent === null;
          waiting = savesToWaitFor()
        ) {
          await Promise.race([Promise.all(waiting), sentEarly]);
        }
        waitingTimerSave = null;
        sendWaitingNow = null;
        return early.sent ?? sendTimer();
      })();
      return waitingTimerSave;
    },

    sendWaitingTimerSave() {
      sendWaitingNow?.();
    },

    async saveImport(document) {
      // Settles once the answer is in and anything it puts back is back.
      let putBackDone = () => {};
      const settled = new Promise<void>((resolve) => (putBackDone = resolve));
      importAnswered = settled;
      try {
        const imported = document as Record<string, unknown>;
        const before = documentOf(target.read());
        target.write(importedOver(before, imported));
        const attempted = documentOf(target.read());
        const carried: Partial<DocumentMembers> = {};
        for (const key of documentKeys) {
          if (key in imported) carried[key] = imported[key];
        }
        return await send(carried, importSaveFailedText, {
          imported: document,
          putBack: () => target.write(putBackOf(before, attempted, documentOf(target.read()))),
        });
      } finally {
        if (importAnswered === settled) importAnswered = null;
        putBackDone();
      }
    },

    importUnderway() {
      if (importAnswered === null) return null;
      return (async () => {
        while (importAnswered !== null) await importAnswered;
      })();
    },
  };
}
