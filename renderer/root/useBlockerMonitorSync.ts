// Keeps the host's blocker monitor in step with the timer and the settings.
import { useEffect } from "react";
import { systemBridge } from "../host/bridges/systemBridge";
import { useDataStore } from "../state/dataStore";
import { useTimerStore } from "../state/useTimerStore";
import { blockerPayload } from "../model/blocker/blockerPayload";

export function useBlockerMonitorSync(): void {
  const status = useTimerStore((state) => state.status);
  const type = useTimerStore((state) => state.type);
  const blockerSessionKey = useTimerStore((state) => state.blockerSessionKey);
  const enableBlockerWarnings: unknown = useDataStore(
    (state) => state.settings.enableBlockerWarnings,
  );
  // Compared by identity: a new list is sent again even when it holds the same names.
  const avoidedApps: unknown = useDataStore((state) => state.settings.avoidedApps);

  useEffect(() => {
    const payload = blockerPayload({
      status,
      type,
      blockerSessionKey,
      enableBlockerWarnings,
      avoidedApps,
    });
    // The host keeps its previous state on a refusal until the next change.
    systemBridge.syncBlockerMonitor(payload).catch(() => undefined);
  }, [status, type, blockerSessionKey, enableBlockerWarnings, avoidedApps]);
}
