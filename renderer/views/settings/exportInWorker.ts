// An export's message built in a worker: at a long history the text is
// megabytes, and building it, or writing it into the message's JSON, would
// freeze the window for a second or more. The page hands the worker its
// document a slice of the sessions at a time, each copy short enough to let
// the page draw between them; the worker answers with the message ready to
// post. Where no worker can run, the same is built here.
import type { PreparedMessage } from "../../host/hostMessage";
import {
  exportMessage,
  type ExportRequest,
  type ExportWorkerInput,
  type ExportWorkerOutput,
} from "./exportContent";

/** Sessions per slice: some 10 ms of copying each at a long history's usual record. */
const sliceLength = 2000;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  try {
    return new Worker(new URL("./exportWorker.ts", import.meta.url), { type: "module" });
  } catch {
    return null;
  }
}

/**
 * The message that writes the export. Rejects with the reason when the text
 * cannot be built; a worker that cannot run leaves the work to the page.
 */
export async function preparedExport(request: ExportRequest): Promise<PreparedMessage> {
  const worker = startWorker();
  if (worker === null) return exportMessage(request);
  try {
    const answer = new Promise<ExportWorkerOutput | null>((resolve) => {
      worker.onmessage = (event: MessageEvent<ExportWorkerOutput>) => resolve(event.data);
      // A script that never ran answers nothing.
      worker.onerror = (event) => {
        event.preventDefault();
        resolve(null);
      };
    });
    const sessions = Array.isArray(request.document.sessions) ? request.document.sessions : [];
    for (let from = 0; from < sessions.length; from += sliceLength) {
      worker.postMessage({
        sessions: sessions.slice(from, from + sliceLength),
      } satisfies ExportWorkerInput);
      await nextTask();
    }
    // The sessions' place is kept, so that the members stay in their order.
    const rest: ExportRequest = { ...request, document: { ...request.document, sessions: [] } };
    worker.postMessage({ build: rest } satisfies ExportWorkerInput);
    const output = await answer;
    if (output === null) return exportMessage(request);
    if ("failed" in output) throw new Error(output.failed);
    return output.message;
  } finally {
    worker.terminate();
  }
}
