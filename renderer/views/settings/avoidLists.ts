// The checks of the distraction-warning lists: which typed entries are added,
// and what removing one leaves.
import { isValidProcessName } from "../../model/blocker/processNames";

export type EntryCheck = { ok: true; entry: string } | { ok: false; error: string };

export const invalidProcessText = "Escribe un nombre de proceso válido, por ejemplo discord.exe.";
export const duplicateProcessText = "Ese proceso ya está en la lista.";
export const invalidReminderText = "Escribe un recordatorio de hasta 200 caracteres.";
export const duplicateReminderText = "Ese recordatorio ya está en la lista.";
export const reminderMaxCharacters = 200;

/** A stored list as texts; a document from elsewhere may hold anything. */
export function textList(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((entry): entry is string => typeof entry === "string")
    : [];
}

function listed(list: readonly string[], entry: string): boolean {
  const wanted = entry.toLowerCase();
  return list.some((existing) => existing.toLowerCase() === wanted);
}

/** A process name to add: trimmed, of the allowed characters, not listed in any case. */
export function checkProcessName(text: string, list: readonly string[]): EntryCheck {
  const entry = text.trim();
  if (!isValidProcessName(entry)) return { ok: false, error: invalidProcessText };
  if (listed(list, entry)) return { ok: false, error: duplicateProcessText };
  return { ok: true, entry };
}

/** A website reminder to add: trimmed, 1 to 200 characters, not listed in any case. */
export function checkReminder(text: string, list: readonly string[]): EntryCheck {
  const entry = text.trim();
  // Counted in characters as a reader sees them, not in UTF-16 units.
  const length = [...entry].length;
  if (length === 0 || length > reminderMaxCharacters) {
    return { ok: false, error: invalidReminderText };
  }
  if (listed(list, entry)) return { ok: false, error: duplicateReminderText };
  return { ok: true, entry };
}

/** The list without every entry exactly equal to `entry`, letter case included. */
export function withoutEntry(list: readonly string[], entry: string): string[] {
  return list.filter((existing) => existing !== entry);
}
