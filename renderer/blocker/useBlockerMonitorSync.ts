// Keeps the host's blocker monitor in step with the timer and the settings.
import { useEffect } from "react";
import { systemBridge } from "../app/bridges/systemBridge";
import { useDataStore } from "../data/dataStore";
import { useTimerStore } from "../timer/useTimerStore";
import { blockerPayload } from "./blockerPayload";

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
