// Merges an imported document into the current one. Sessions and tasks are
// matched by identifier and the imported ones win; projects and presets are
// only added, never changed; the settings and the active timer stay the
// current ones.
import { isObject } from "../records";
import type { Session } from "../types";
import type { ExchangeDocument, ImportStats, MergeResult } from "./exchangeTypes";

function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

function idOf(record: unknown): string | null {
  return isObject(record) && typeof record.id === "string" ? record.id : null;
}

/** The current records, then every imported one whose identifier is not among them yet. */
function addMissing<T>(current: readonly T[], imported: readonly T[]): T[] {
  const result = [...current];
  const present = new Set(current.map(idOf));
  for (const record of imported) {
    const id = idOf(record);
    if (id === null || present.has(id)) continue;
    present.add(id);
    result.push(record);
  }
  return result;
}

/** The current records with every imported one set under its identifier: replaced in place or appended. */
function setById<T>(current: readonly T[], imported: readonly T[], stats?: ImportStats): T[] {
  const result = [...current];
  const places = new Map<string, number>();
  result.forEach((record, place) => {
    const id = idOf(record);
    if (id !== null && !places.has(id)) places.set(id, place);
  });
  for (const record of imported) {
    const id = idOf(record);
    const place = id === null ? undefined : places.get(id);
    if (place !== undefined) {
      result[place] = record;
      if (stats) stats.updated += 1;
    } else {
      if (id !== null) places.set(id, result.length);
      result.push(record);
      if (stats) stats.added += 1;
    }
  }
  return result;
}

function startTime(session: Session): number {
  const time = isObject(session) ? Date.parse(String(session.startedAt)) : Number.NaN;
  // Sessions without a readable start sort after all others, in their order.
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/** Newest first; sessions with the same start keep their order. */
export function sortNewestFirst(sessions: readonly Session[]): Session[] {
  return sessions
    .map((session, place) => ({ session, place, time: startTime(session) }))
    .sort((a, b) => (a.time === b.time ? a.place - b.place : a.time > b.time ? -1 : 1))
    .map((entry) => entry.session);
}

export function mergeImportedData(
  current: ExchangeDocument,
  imported: Partial<ExchangeDocument> | Record<string, unknown>,
): MergeResult {
  const stats: ImportStats = { added: 0, updated: 0 };
  const source = imported as Record<string, unknown>;
  const sessions = setById<Session>(listOf(current.sessions), listOf(source.sessions), stats);
  return {
    merged: {
      schemaVersion: 2,
      projects: addMissing(listOf(current.projects), listOf(source.projects)),
      tasks: setById(listOf(current.tasks), listOf(source.tasks)),
      sessions: sortNewestFirst(sessions),
      presets: addMissing(listOf(current.presets), listOf(source.presets)),
      settings: current.settings,
      activeTimer: current.activeTimer ?? null,
    },
    stats,
  };
}
