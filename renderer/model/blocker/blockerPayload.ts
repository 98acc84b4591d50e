// What the page tells the host's blocker monitor: watch (or not) under the
// running work phase's key, with the list of applications to avoid.
import type { BlockerWarningPayload } from "../messages";
import { isPhaseType, isWorkPhase } from "../types";
import { processNamesToWatch } from "./processNames";

export interface BlockerInputs {
  status: string;
  type: string;
  blockerSessionKey: string | null;
  enableBlockerWarnings: unknown;
  avoidedApps: unknown;
}

export function blockerPayload(inputs: BlockerInputs): BlockerWarningPayload {
  const workRunning =
    inputs.status === "running" && isPhaseType(inputs.type) && isWorkPhase(inputs.type);
  return {
    // Only the value true switches warnings on; an imported "yes" does not.
    active: inputs.enableBlockerWarnings === true && workRunning,
    sessionKey: inputs.blockerSessionKey ?? null,
    processNames: processNamesToWatch(inputs.avoidedApps),
  };
}

export const blockerWarningTitle = "Aviso de distracción";

export function blockerWarningBody(name: string): string {
  return `${name} está abierto durante tu sesión de enfoque.`;
}
