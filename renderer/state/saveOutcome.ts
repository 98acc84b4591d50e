// The outcome of one record action of the data store. The store never
// rejects: a refused or failed save leaves its text in the store's `error`,
// so an editor asks here whether to clear its form or keep what was typed.
import { useDataStore } from "./dataStore";

/** Runs the action and gives back the store's error text when its save failed, null when it worked. */
export async function saveError(action: () => Promise<unknown>): Promise<string | null> {
  try {
    await action();
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
  return useDataStore.getState().error;
}
