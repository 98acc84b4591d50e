// Process names the blocker monitor is asked to watch. The settings view only
// lets valid names into the list, but a list can also arrive from an imported
// file; the host refuses a whole sync over one bad name, which would leave
// the monitor watching under an old session key, so bad names are left out.

/** 1 to 80 characters of letters A-Z and a-z, digits, "_", "." and "-". */
const processNamePattern = /^[A-Za-z0-9_.-]{1,80}$/;

/** Whether a trimmed text is a process name the settings view would accept. */
export function isValidProcessName(name: string): boolean {
  return processNamePattern.test(name);
}

/**
 * The stored list as the monitor should see it: each entry trimmed, as the
 * settings view stores it, and only valid names. Anything that is not a list
 * of texts counts as an empty list.
 */
export function processNamesToWatch(avoidedApps: unknown): string[] {
  if (!Array.isArray(avoidedApps)) return [];
  const names: string[] = [];
  for (const entry of avoidedApps) {
    if (typeof entry !== "string") continue;
    const name = entry.trim();
    if (isValidProcessName(name)) names.push(name);
  }
  return names;
}
