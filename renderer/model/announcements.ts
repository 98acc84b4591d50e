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
  /** Grows each time the root's region is to be laid anew (see `renewLiveRegion`). */
  renewals: number;
  /** The serial of the last message when the region was last laid anew. */
  renewedAt: number;
}

export const announcements = createStore<Announcement>()(() => ({
  text: "",
  serial: 0,
  renewals: 0,
  renewedAt: 0,
}));

/** Says `text` politely, after what is being read now. An empty text says nothing. */
export function announce(text: string): void {
  if (text.trim() === "") return;
  announcements.setState((current) => ({ text, serial: current.serial + 1 }));
}

/**
 * Asks for the root's region to be laid anew, empty, as a modal dialog
 * closes. While the dialog was open the engine left the rest of the page out
 * of the accessibility tree; once it is back, the engine tells the bus of
 * nothing that changes in an object no client has asked for again (seen
 * after Tab went round the projects editor), and a screen reader asks for
 * none of it. A region added afresh is told to the bus with its parent's
 * change, and its messages with it.
 */
export function renewLiveRegion(): void {
  announcements.setState((current) => ({
    renewals: current.renewals + 1,
    renewedAt: current.serial,
  }));
}
