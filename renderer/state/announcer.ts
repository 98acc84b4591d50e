// What the page tells a screen reader about a change the user did not see
// happen where the focus is: a phase that started or ended, a record added
// or deleted, a save that failed. The root shows the latest message in one
// polite live region; every message is a fresh one, so the same words said
// twice in a row are read twice.
import { createStore } from "zustand/vanilla";
import { boundHook } from "./boundHook";

export interface Announcement {
  text: string;
  /** Grows with each message: the region draws each as a new node. */
  serial: number;
}

const announcements = createStore<Announcement>()(() => ({ text: "", serial: 0 }));

export const useAnnouncement = boundHook(announcements);

/** Says `text` politely, after what is being read now. An empty text says nothing. */
export function announce(text: string): void {
  if (text.trim() === "") return;
  announcements.setState((current) => ({ text, serial: current.serial + 1 }));
}
