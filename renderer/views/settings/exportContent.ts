// An export's text and the message that writes it, and what the page and the
// export worker (exportInWorker.ts) say to each other.
import { exportFileMessage } from "../../host/bridges/exportMessage";
import type { PreparedMessage } from "../../host/hostMessage";
import { buildCsvExport } from "../../model/exchange/csvExport";
import type {
  ExchangeDocument,
  ExportFilter,
  ExportFormat,
} from "../../model/exchange/exchangeTypes";
import { buildJsonExport } from "../../model/exchange/jsonExport";
import type { Session } from "../../model/types";

export interface ExportRequest {
  filePath: string;
  document: ExchangeDocument;
  format: ExportFormat;
  filter: ExportFilter;
}

/** What the page sends the worker: a slice of the sessions, or the rest and the go. */
export type ExportWorkerInput = { sessions: Session[] } | { build: ExportRequest };

/** What the worker answers: the message, or why it could not be built. */
export type ExportWorkerOutput = { message: PreparedMessage } | { failed: string };

/** The text of an export. */
export function exportText({ document, format, filter }: ExportRequest): string {
  return format === "json"
    ? buildJsonExport(document, filter)
    : buildCsvExport(document.sessions ?? [], document.projects ?? [], document.tasks, filter);
}

export function exportMessage(request: ExportRequest): PreparedMessage {
  return exportFileMessage(request.filePath, exportText(request));
}

/**
 * The worker's side: takes the slices, then answers the built message
 * through `answer` once the rest comes.
 */
export function exportGatherer(
  answer: (output: ExportWorkerOutput) => void,
): (input: ExportWorkerInput) => void {
  const sessions: Session[] = [];
  return (input) => {
    if ("sessions" in input) {
      for (const session of input.sessions) sessions.push(session);
      return;
    }
    const { build } = input;
    try {
      answer({ message: exportMessage({ ...build, document: { ...build.document, sessions } }) });
    } catch (error) {
      answer({ failed: error instanceof Error ? error.message : String(error) });
    }
  };
}
