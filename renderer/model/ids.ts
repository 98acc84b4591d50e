// Identifiers of records made on the page, and the fixed identifiers of the
// built-in records of the default document.

export type RecordPrefix = "proj" | "task" | "sess" | "preset";

/**
 * A new record identifier: prefix, creation time in epoch milliseconds and up
 * to five base-36 characters of a random fraction ("task_1718000000000_k3f9a").
 */
export function makeRecordId(
  prefix: RecordPrefix,
  nowMs: number = Date.now(),
  random: number = Math.random(),
): string {
  return `${prefix}_${nowMs}_${random.toString(36).substring(2, 7)}`;
}

export const builtInProjectIds = {
  deepWork: "proj-deepwork",
  coding: "proj-coding",
  study: "proj-study",
  admin: "proj-admin",
} as const;

export const builtInPresetIds = {
  classic: "preset-classic",
  extended: "preset-extended",
  quick: "preset-quick",
} as const;

/** The project a new timer uses and the fallback when no project exists. */
export const defaultProjectId = builtInProjectIds.deepWork;
/** The preset a new timer uses. */
export const defaultPresetId = builtInPresetIds.classic;
