// Turns each warning of the host's blocker monitor into a count on the
// running work phase and a desktop notification.
import { useEffect } from "react";
import { subscribe } from "../host/bridges/subscription";
import { systemBridge } from "../host/bridges/systemBridge";
import { useTimerStore } from "../state/useTimerStore";
import { blockerWarningBody, blockerWarningTitle } from "../model/blocker/blockerPayload";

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
