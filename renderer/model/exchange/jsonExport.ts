// The JSON export: the document as given, with only its sessions filtered,
// indented by two spaces. Members keep the order the document holds them in.
import type { ExchangeDocument, ExportFilter } from "./exchangeTypes";
import { filterSessions } from "./exportFilter";

export function buildJsonExport(document: ExchangeDocument, filter: ExportFilter = {}): string {
  const sessions = Array.isArray(document.sessions) ? document.sessions : [];
  return JSON.stringify({ ...document, sessions: filterSessions(sessions, filter) }, null, 2);
}
