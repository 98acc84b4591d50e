// The export worker (see exportInWorker.ts): gathers the sessions' slices,
// then builds the export's text and its message in one go.
import { exportGatherer, type ExportWorkerInput } from "./exportContent";

const gather = exportGatherer((output) => self.postMessage(output));

self.onmessage = (event: MessageEvent<ExportWorkerInput>) => gather(event.data);
