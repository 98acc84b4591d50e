// An in-memory data folder behind the fake host's two storage commands. It
// keeps one document and answers as the host does: a save merges the sent
// object into the stored one (settings key by key, every other top-level key
// replaced whole), applies the record lists' changes, sets schemaVersion 2
// and answers with the whole document, or without it when the call says
// `includeData: false`. Every answer names the record lists it holds by
// their revisions; a change that does not start from the named list, or is
// malformed, is refused and nothing changes (`storedDocument`).
import { defaultStorageData } from "../model/defaults";
import type { StorageData, StorageResponse } from "../model/types";
import type { FakeHost } from "./fakeHost";

type JsonObject = Record<string, unknown>;

export interface FakeStorageOptions {
  /** The stored document; the default document when not given. */
  document?: JsonObject | StorageData;
  storagePath?: string;
  isFallback?: boolean;
}

export interface FakeStorage {
  /** A copy of the stored document as it is now. */
  document(): JsonObject;
  /** Replaces the stored document, as read anew from the disk. */
  setDocument(document: JsonObject | StorageData): void;
  /**
   * The members every save carried, oldest first: its `data`, and each list
   * it sent as a change as the list the change makes.
   */
  saves(): JsonObject[];
  /** The members of the newest save, or undefined when there was none. */
  lastSave(): JsonObject | undefined;
  /** The arguments of every save as sent, oldest first. */
  requests(): JsonObject[];
  /** Answers every call with `success` false and this text (undefined: no text); null ends it. */
  answerFailure(error: string | undefined | null): void;
  /** Refuses every call with this text, as the shell does; null ends it. */
  refuseCalls(error: string | null): void;
  /**
   * Stores every save but answers it with this text as `unconfirmed`, as the
   * host does when the folder flush after the rename fails; null ends it.
   */
  answerUnconfirmed(text: string | null): void;
}

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The host's merge of a sent object into the stored document. */
export function mergeStorageData(current: JsonObject, incoming: unknown): void {
  if (!isObject(incoming)) return;
  for (const key of Object.keys(incoming).sort()) {
    const value = incoming[key];
    if (key === "settings" && isObject(value)) {
      if (!("settings" in current)) current.settings = {};
      const settings = current.settings;
      if (isObject(settings)) {
        Object.assign(settings, structuredClone(value));
        continue;
      }
    }
    current[key] = structuredClone(value);
  }
}

const recordListKeys = ["projects", "tasks", "sessions", "presets"];
export const staleChangesText = "Los cambios no parten de los datos guardados";

/** The list a change's steps make from `list`, or a text saying what is wrong with them. */
export function applySteps(list: readonly unknown[], steps: unknown): unknown[] | string {
  if (!Array.isArray(steps)) return "los pasos no son una lista";
  let current = [...list];
  const ascending = (positions: unknown[], below: number) =>
    positions.every(
      (position, at) =>
        Number.isInteger(position) &&
        (position as number) >= 0 &&
        (position as number) < below &&
        (at === 0 || (position as number) > (positions[at - 1] as number)),
    );
  for (const step of steps) {
    if (!isObject(step) || !Array.isArray(step.removed) || !Array.isArray(step.added)) {
      return "un paso no es válido";
    }
    const { removed, added } = step;
    if (!ascending(removed, current.length)) return "posiciones quitadas no válidas";
    const gone = new Set(removed as number[]);
    const kept = current.filter((_, position) => !gone.has(position));
    const length = kept.length + added.length;
    if (!added.every((pair) => Array.isArray(pair) && pair.length === 2)) {
      return "un elemento puesto no es válido";
    }
    const places = (added as unknown[][]).map((pair) => pair[0]);
    if (!ascending(places, length)) return "posiciones puestas no válidas";
    const next = new Array<unknown>(length);
    const taken = new Set(places as number[]);
    (added as unknown[][]).forEach(([position, record]) => {
      next[position as number] = structuredClone(record);
    });
    let from = 0;
    for (let position = 0; position < length; position += 1) {
      if (!taken.has(position)) next[position] = kept[from++];
    }
    current = next;
  }
  return current;
}

/** The host's document in memory, with the revisions that name its record lists. */
export interface StoredDocument {
  document(): JsonObject;
  /** The revision of each record list it holds as a list. */
  revisions(): Record<string, string>;
  /** Takes a document as read from the disk: its lists get fresh host revisions. */
  reread(document: JsonObject): void;
  /**
   * Notes what a save carries (its `data`, and each change as the list it
   * makes), before it is applied.
   */
  carried(args: Record<string, unknown>): JsonObject;
  /**
   * Applies a save's arguments, all or nothing: with `failure` set (a disk
   * that fails), or when a change is refused, nothing changes.
   */
  save(
    args: Record<string, unknown>,
    failure?: { error: string | undefined },
  ): { success: boolean; error?: string; staleChanges?: string[] };
}

export function storedDocument(initial: JsonObject): StoredDocument {
  let stored: JsonObject = {};
  let revisions: Record<string, string> = {};
  let reads = 0;
  // Whole lists sent without a revision, which the host names itself.
  let unnamed = 0;
  // Every list named so far, for what a change carried.
  const named = new Map<string, unknown[]>();
  const reread = (document: JsonObject) => {
    stored = structuredClone(document);
    reads += 1;
    revisions = {};
    for (const key of recordListKeys) {
      const list = stored[key];
      if (Array.isArray(list)) {
        revisions[key] = `h${reads}-${key}`;
        named.set(revisions[key], list);
      }
    }
  };
  reread(initial);
  return {
    document: () => structuredClone(stored),
    revisions: () => ({ ...revisions }),
    reread,
    carried(args) {
      const carried = structuredClone(isObject(args.data) ? args.data : {});
      const names = isObject(args.revisions) ? args.revisions : {};
      for (const [key, revision] of Object.entries(names)) {
        if (typeof revision === "string" && Array.isArray(carried[key])) {
          named.set(revision, carried[key] as unknown[]);
        }
      }
      const changes = isObject(args.changes) ? args.changes : {};
      for (const [key, change] of Object.entries(changes)) {
        if (!isObject(change) || typeof change.base !== "string") continue;
        const from = named.get(change.base);
        const made = from === undefined ? undefined : applySteps(from, change.steps);
        if (typeof made === "string" || made === undefined) {
          throw new Error(
            `the page sent a change of ${key} from ${change.base} that cannot be read: ${made}`,
          );
        }
        if (typeof change.revision === "string") named.set(change.revision, made);
        carried[key] = made;
      }
      return carried;
    },
    save(args, failure) {
      const data = isObject(args.data) ? args.data : {};
      const changes = isObject(args.changes) ? args.changes : {};
      const next = structuredClone(stored);
      const nextRevisions = { ...revisions };
      const stale: string[] = [];
      for (const [key, change] of Object.entries(changes)) {
        if (!recordListKeys.includes(key) || key in data || !isObject(change)) {
          return { success: false, error: `Cambio no válido de ${key}` };
        }
        const held = next[key];
        if (typeof change.base !== "string" || typeof change.revision !== "string") {
          return { success: false, error: `Cambio no válido de ${key}` };
        }
        if (change.base !== revisions[key]) {
          stale.push(key);
          continue;
        }
        if (!Array.isArray(held)) return { success: false, error: `${key} no es una lista` };
        const made = applySteps(held, change.steps);
        if (typeof made === "string") return { success: false, error: `${key}: ${made}` };
        next[key] = made;
        nextRevisions[key] = change.revision;
      }
      if (stale.length > 0) return { success: false, error: staleChangesText, staleChanges: stale };
      if (failure) {
        return failure.error === undefined
          ? { success: false }
          : { success: false, error: failure.error };
      }
      mergeStorageData(next, data);
      const wholeNames = isObject(args.revisions) ? args.revisions : {};
      for (const key of recordListKeys) {
        if (!(key in data)) continue;
        const revision = wholeNames[key];
        if (!Array.isArray(next[key])) delete nextRevisions[key];
        // As the host: a name the page may not give is replaced, never refused.
        else if (typeof revision === "string" && revision !== "" && !revision.startsWith("h")) {
          nextRevisions[key] = revision;
        } else nextRevisions[key] = `h${reads}-${key}-${(unnamed += 1)}`;
      }
      next.schemaVersion = 2;
      stored = next;
      revisions = nextRevisions;
      return { success: true };
    },
  };
}

export function installFakeStorage(host: FakeHost, options: FakeStorageOptions = {}): FakeStorage {
  const stored = storedDocument((options.document ?? defaultStorageData()) as JsonObject);
  const saved: JsonObject[] = [];
  const requests: JsonObject[] = [];
  let failure: { error: string | undefined } | null = null;
  let refusal: string | null = null;
  let unconfirmed: string | null = null;
  const storagePath = options.storagePath ?? "/home/usuario/.local/share/quillmet/data";
  const isFallback = options.isFallback ?? false;

  const answer = (): StorageResponse => {
    if (refusal !== null) throw refusal;
    if (failure) {
      const response: StorageResponse = {
        success: false,
        isFallback,
        storagePath,
        revisions: stored.revisions(),
      };
      if (failure.error !== undefined) response.error = failure.error;
      return response;
    }
    return {
      success: true,
      data: stored.document() as unknown as StorageResponse["data"],
      isFallback,
      storagePath,
      revisions: stored.revisions(),
    };
  };

  host.handle("get_storage_data", () => answer());
  host.handle("save_storage_data", (args) => {
    if (refusal !== null) throw refusal;
    requests.push(structuredClone(args));
    saved.push(stored.carried(args));
    const outcome = stored.save(args, failure ?? undefined);
    const response: StorageResponse = {
      ...answer(),
      ...outcome,
      revisions: stored.revisions(),
    };
    if (!outcome.success || args.includeData === false) delete response.data;
    if (outcome.success && unconfirmed !== null) response.unconfirmed = unconfirmed;
    return response;
  });

  return {
    document: () => stored.document(),
    setDocument(document) {
      stored.reread(document as JsonObject);
    },
    saves: () => structuredClone(saved),
    lastSave: () => (saved.length ? structuredClone(saved[saved.length - 1]) : undefined),
    requests: () => structuredClone(requests),
    answerFailure(error) {
      failure = error === null ? null : { error };
    },
    refuseCalls(error) {
      refusal = error;
    },
    answerUnconfirmed(text) {
      unconfirmed = text;
    },
  };
}
