// What the page tells a screen reader about a change the user did not see
// happen where the focus is: a phase that started or ended, a record added
// or deleted, a save that failed. The root shows the latest message in one
// polite live region, and an open modal dialog repeats it inside itself
// (the engine leaves everything outside such a dialog out of the
// accessibility tree, the root's region with it). Every message is a fresh
// one, so the same words said twice in a row are read twice.
import { createStore } from "zustand/vanilla";

export interface Announcement {
  text: string;
  /** Grows with each message: a region draws each as a new node. */
  serial: number;
}

export const announcements = createStore<Announcement>()(() => ({ text: "", serial: 0 }));

/** Says `text` politely, after what is being read now. An empty text says nothing. */
export function announce(text: string): void {
  if (text.trim() === "") return;
  announcements.setState((current) => ({ text, serial: current.serial + 1 }));
}
