// A save the page holds back (the timer's, behind a save under way) goes out
// while the page can still send it: when the host says the program or the
// session ends, and when the page itself goes (a reload).
import { useEffect } from "react";
import { subscribe } from "../host/bridges/subscription";
import { systemBridge } from "../host/bridges/systemBridge";
import { useDataStore } from "../state/dataStore";

export function useSavesBeforeTheEnd(): void {
  useEffect(() => {
    const sendWaiting = () => useDataStore.getState().sendWaitingSaves();
    const stopListening = subscribe(systemBridge.onProgramEnding, sendWaiting);
    window.addEventListener("pagehide", sendWaiting);
    return () => {
      stopListening();
      window.removeEventListener("pagehide", sendWaiting);
    };
  }, []);
}
