// An in-memory data folder behind the fake host's two storage commands. It
// keeps one document and answers as the host does: a save merges the sent
// object into the stored one (settings key by key, every other top-level key
// replaced whole), sets schemaVersion 2 and answers with the whole document,
// or without it when the call says `includeData: false`.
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
  /** Replaces the stored document. */
  setDocument(document: JsonObject | StorageData): void;
  /** The `data` argument of every save, oldest first. */
  saves(): JsonObject[];
  /** The `data` of the newest save, or undefined when there was none. */
  lastSave(): JsonObject | undefined;
  /** Answers every call with `success` false and this text (undefined: no text); null ends it. */
  answerFailure(error: string | undefined | null): void;
  /** Refuses every call with this text, as the shell does; null ends it. */
  refuseCalls(error: string | null): void;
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

export function installFakeStorage(host: FakeHost, options: FakeStorageOptions = {}): FakeStorage {
  let stored = structuredClone(options.document ?? defaultStorageData()) as JsonObject;
  const saved: JsonObject[] = [];
  let failure: { error: string | undefined } | null = null;
  let refusal: string | null = null;
  const storagePath = options.storagePath ?? "/home/usuario/.local/share/quillmet/data";
  const isFallback = options.isFallback ?? false;

  const answer = (): StorageResponse => {
    if (refusal !== null) throw refusal;
    if (failure) {
      const response: StorageResponse = { success: false, isFallback, storagePath };
      if (failure.error !== undefined) response.error = failure.error;
      return response;
    }
    return {
      success: true,
      data: structuredClone(stored) as unknown as StorageResponse["data"],
      isFallback,
      storagePath,
    };
  };

  host.handle("get_storage_data", () => answer());
  host.handle("save_storage_data", (args) => {
    if (refusal !== null) throw refusal;
    const data = isObject(args.data) ? args.data : {};
    saved.push(structuredClone(data));
    if (failure) return answer();
    mergeStorageData(stored, args.data);
    stored.schemaVersion = 2;
    const response = answer();
    if (args.includeData === false) delete response.data;
    return response;
  });

  return {
    document: () => structuredClone(stored),
    setDocument(document) {
      stored = structuredClone(document) as JsonObject;
    },
    saves: () => structuredClone(saved),
    lastSave: () => (saved.length ? structuredClone(saved[saved.length - 1]) : undefined),
    answerFailure(error) {
      failure = error === null ? null : { error };
    },
    refuseCalls(error) {
      refusal = error;
    },
  };
}
