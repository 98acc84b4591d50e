// Reading the records of a stored document. The document keeps whatever a
// hand-edited file or an older version put in its lists: an entry may be
// null, a number, a text or a list, and a record's field may hold any JSON
// value. Those entries stay in the document exactly as they are (a save
// sends them back untouched), so every reader goes through these guards:
// each gives the field when it has the type the page expects and a fallback
// otherwise, and none of them changes what it reads.

/** A list entry that is a record: an object that is not a list. */
export type StoredRecord = Record<string, unknown>;

export function isRecord(value: unknown): value is StoredRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function fieldOf(record: unknown, key: string): unknown {
  return isRecord(record) ? record[key] : undefined;
}

/** The value when it is a text, else the fallback. */
export function textOr(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value : fallback;
}

/** A field that holds a text; the fallback for anything else (an object, a number, nothing). */
export function textField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
  fallback = "",
): string {
  return textOr(fieldOf(record, key), fallback);
}

/** A field that holds a text other than "", or null. */
export function nonEmptyTextField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
): string | null {
  const value = fieldOf(record, key);
  return typeof value === "string" && value !== "" ? value : null;
}

/** The value when it is a finite number, else the fallback: "25" is a text here, not a number. */
export function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/** A field that holds a finite number, or the fallback. */
export function numberField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
  fallback: number,
): number {
  return numberOr(fieldOf(record, key), fallback);
}

/** A field that holds a number above zero, or the fallback. */
export function positiveNumberField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
  fallback: number,
): number {
  const value = numberOr(fieldOf(record, key), Number.NaN);
  return value > 0 ? value : fallback;
}

/** True only for a stored true: "sí", 1 or an object are not. */
export function flagField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
): boolean {
  return fieldOf(record, key) === true;
}

const noEntries: readonly unknown[] = Object.freeze([]);

/** A field that holds a list, or an empty one. */
export function listField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
): readonly unknown[] {
  const value = fieldOf(record, key);
  return Array.isArray(value) ? value : noEntries;
}

/** Epoch milliseconds of a stored time text; NaN for anything that is not a readable date. */
export function instantOfValue(value: unknown): number {
  return typeof value === "string" ? Date.parse(value) : Number.NaN;
}

/** A field's time as epoch milliseconds, NaN when it is not a readable date. */
export function instantField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
): number {
  return instantOfValue(fieldOf(record, key));
}

/** A field's time as a date, or null when it is not a readable date. */
export function dateField<T extends object>(
  record: T | null | undefined,
  key: keyof T & string,
): Date | null {
  const ms = instantField(record, key);
  return Number.isNaN(ms) ? null : new Date(ms);
}

/** A record's identifier when it is a text other than "", else null. */
export function recordId(record: unknown): string | null {
  const id = fieldOf(record, "id");
  return typeof id === "string" && id !== "" ? id : null;
}

/**
 * A key for a record drawn in a list: its identifier, or its place in the
 * list for one without a usable identifier (two such records must not
 * share a key).
 */
export function recordKey(record: unknown, index: number): string {
  return recordId(record) ?? `#${index}`;
}

const recordsPerList = new WeakMap<readonly unknown[], readonly unknown[]>();

/**
 * The entries of a list that are records, in list order, for drawing: the
 * same array for the same list, so views that compare lists by identity
 * still see an unchanged list as unchanged. The list itself keeps every
 * entry; this is only what is shown.
 */
export function recordsOf<T>(list: readonly T[]): readonly T[] {
  if (!Array.isArray(list)) return noEntries as readonly T[];
  const kept = recordsPerList.get(list);
  if (kept) return kept as readonly T[];
  const isShown = (entry: T): boolean => isRecord(entry);
  const records = list.every(isShown) ? list : list.filter(isShown);
  recordsPerList.set(list, records);
  return records;
}

/** The record of a list with this identifier, if any; entries that are not records are passed over. */
export function findRecord<T>(list: readonly T[], id: unknown): T | undefined {
  if (typeof id !== "string" || !Array.isArray(list)) return undefined;
  return list.find((entry) => isRecord(entry) && entry.id === id);
}

/**
 * The records a list can offer for choosing: a choice is stored by the
 * record's identifier, so only records with a text identifier can be
 * chosen, each identifier once (the first record that carries it).
 */
export function choosableRecords<T>(list: readonly T[]): (T & { id: string })[] {
  const seen = new Set<string>();
  const chosen: (T & { id: string })[] = [];
  for (const record of recordsOf(list)) {
    const id = recordId(record);
    if (id === null || seen.has(id)) continue;
    seen.add(id);
    chosen.push(record as T & { id: string });
  }
  return chosen;
}
