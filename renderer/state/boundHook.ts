// The model's stores are plain zustand stores that know nothing of React;
// this makes one into what zustand's `create` makes: a hook that reads the
// store through a selector and is the store itself as well (`getState`,
// `setState`, `subscribe`), exactly as `create` builds it.
import { useStore, type StoreApi, type UseBoundStore } from "zustand";

export function boundHook<T>(api: StoreApi<T>): UseBoundStore<StoreApi<T>> {
  const useBoundStore = (selector?: (state: T) => unknown) =>
    useStore(api, selector as (state: T) => T);
  Object.assign(useBoundStore, api);
  return useBoundStore as UseBoundStore<StoreApi<T>>;
}
