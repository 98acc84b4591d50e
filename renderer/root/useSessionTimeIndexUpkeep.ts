// The calendar reads its days through the time index of the session list,
// which follows each change of the list from the index made before it.
// Nothing on the first view reads that index, so it is brought up to date
// here, a moment after the document comes in and after each change while
// the page is otherwise idle: the calendar's next page then finds it ready
// instead of paying for every change since (or, the first time, for the
// whole history).
import { useEffect } from "react";
import { sessionTimeIndexOf } from "../model/calendar/sessionTimeIndex";
import { useDataStore } from "../state/dataStore";

const upkeepDelayMs = 1000;

export function useSessionTimeIndexUpkeep(): void {
  useEffect(() => {
    let timer: number | undefined;
    const schedule = () => {
      window.clearTimeout(timer);
      timer = window.setTimeout(() => {
        sessionTimeIndexOf(useDataStore.getState().sessions);
      }, upkeepDelayMs);
    };
    schedule();
    const stop = useDataStore.subscribe((state, previous) => {
      if (state.sessions !== previous.sessions) schedule();
    });
    return () => {
      stop();
      window.clearTimeout(timer);
    };
  }, []);
}
