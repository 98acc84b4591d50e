// A save that fails, or that is stored without the disk confirming it, is
// told to a screen reader wherever the user is: the settings show the text
// where it is read, the other tabs show nothing.
import { useEffect } from "react";
import { announce } from "../state/announcer";
import { useDataStore } from "../state/dataStore";

export function useSaveFailureAnnouncements(): void {
  useEffect(
    () =>
      useDataStore.subscribe((state, previous) => {
        if (state.error !== null && state.error !== previous.error) announce(state.error);
        else if (state.unconfirmed !== null && state.unconfirmed !== previous.unconfirmed) {
          announce(state.unconfirmed);
        }
      }),
    [],
  );
}
