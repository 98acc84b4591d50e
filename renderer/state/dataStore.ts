// The application's document store: the model's data store over the host's
// storage bridge, bound to React. `createPageDataStore` gives tests a fresh
// one with the same wiring.
import type { StoreApi, UseBoundStore } from "zustand";
import { storageBridge } from "../host/bridges/storageBridge";
import { createDataStore, type DataState, type DataStoreOptions } from "../model/dataStore";
import { boundHook } from "./boundHook";

export type DataStore = UseBoundStore<StoreApi<DataState>>;

/** A data store that saves through the host unless given another storage. */
export function createPageDataStore(options: Partial<DataStoreOptions> = {}): DataStore {
  return boundHook(createDataStore({ ...options, storage: options.storage ?? storageBridge }));
}

/** The application's document store. */
export const useDataStore = createPageDataStore();
