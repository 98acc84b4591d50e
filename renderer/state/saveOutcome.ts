// The outcome of one record action of the data store. The store never
// rejects: a refused or failed save leaves its text in the store's `error`,
// so an editor asks here whether to clear its form or keep what was typed.
import { announce } from "./announcer";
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

/**
 * Runs a record action and, once its save has worked, tells `text` to a
 * screen reader; a failed save is told by the page's root instead.
 */
export async function announceSaved(action: () => Promise<unknown>, text: string): Promise<void> {
  if ((await saveError(action)) === null) announce(text);
}
