// What the host tells about the data folder it chose at this start (the
// storage answers' `dataFolder`): which program it is, why the folder beside
// the executable is not written, and whether the user's folder began from a
// copy of the document found there.

export type DataFolderMode = "portable" | "fallback" | "installed";
export type DataFolderReason = "noRoom" | "denied" | "readOnly" | "unwritable";

export interface DataFolderNote {
  mode: DataFolderMode;
  /** Why the folder beside the executable is not written. */
  reason?: DataFolderReason;
  /** The file beside the executable that the user's folder began from. */
  copiedFrom?: string;
  /** Why the document beside the executable could not go to the user's folder. */
  copyError?: string;
  /** The file beside the executable that could not be read, when that is why. */
  unreadable?: string;
}

const modes: readonly string[] = ["portable", "fallback", "installed"];
const reasons: readonly string[] = ["noRoom", "denied", "readOnly", "unwritable"];

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** The note in an answer's field, or null when there is none or it makes no sense. */
export function dataFolderNoteOf(value: unknown): DataFolderNote | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const field = value as Record<string, unknown>;
  if (typeof field.mode !== "string" || !modes.includes(field.mode)) return null;
  const note: DataFolderNote = { mode: field.mode as DataFolderMode };
  if (typeof field.reason === "string" && reasons.includes(field.reason)) {
    note.reason = field.reason as DataFolderReason;
  }
  const copiedFrom = nonEmptyText(field.copiedFrom);
  if (copiedFrom !== undefined) note.copiedFrom = copiedFrom;
  const copyError = nonEmptyText(field.copyError);
  if (copyError !== undefined) note.copyError = copyError;
  const unreadable = nonEmptyText(field.unreadable);
  if (unreadable !== undefined) note.unreadable = unreadable;
  return note;
}

export function sameDataFolderNote(a: DataFolderNote | null, b: DataFolderNote | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.mode === b.mode &&
    a.reason === b.reason &&
    a.copiedFrom === b.copiedFrom &&
    a.copyError === b.copyError &&
    a.unreadable === b.unreadable
  );
}
