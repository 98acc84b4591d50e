// Turns each warning of the host's blocker monitor into a count on the
// running work phase and a desktop notification.
import { useEffect } from "react";
import { subscribe } from "../app/bridges/subscription";
import { systemBridge } from "../app/bridges/systemBridge";
import { useTimerStore } from "../timer/useTimerStore";
import { blockerWarningBody, blockerWarningTitle } from "./blockerPayload";

export function useBlockerWarningListener(): void {
  useEffect(
    () =>
      subscribe(systemBridge.onBlockerWarning, (name) => {
        // The engine itself ignores a warning outside a running work phase;
        // the user is told either way.
        useTimerStore.getState().recordBlockerWarning();
        void systemBridge.notify(blockerWarningTitle, blockerWarningBody(String(name)));
      }),
    [],
  );
}
