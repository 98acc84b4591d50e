import { afterEach, describe, expect, it, vi } from "vitest";
import { exchangeDocument, session } from "../../model/exchange/exchangeFixtures";
import type { ExportFormat } from "../../model/exchange/exchangeTypes";
import {
  exportGatherer,
  exportMessage,
  type ExportRequest,
  type ExportWorkerInput,
  type ExportWorkerOutput,
} from "./exportContent";
import { preparedExport } from "./exportInWorker";

/** A worker run in this thread, each message copied as a real one is; or one whose script fails. */
function stubWorker(kind: "runs" | "fails") {
  const posted: ExportWorkerInput[] = [];
  class StubWorker {
    onmessage: ((event: { data: ExportWorkerOutput }) => void) | null = null;
    onerror: ((event: { preventDefault(): void }) => void) | null = null;
    private readonly gather = exportGatherer((output) =>
      queueMicrotask(() => this.onmessage?.({ data: structuredClone(output) })),
    );
    postMessage(input: ExportWorkerInput) {
      posted.push(input);
      if (kind === "fails") {
        queueMicrotask(() => this.onerror?.({ preventDefault() {} }));
        return;
      }
      this.gather(structuredClone(input));
    }
    terminate() {}
  }
  vi.stubGlobal("Worker", StubWorker);
  return posted;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

// More sessions than one slice holds, so the worker joins several.
const sessions = Array.from({ length: 4500 }, (_, index) =>
  session(`s${index}`, {
    startedAt: `2024-05-${String(1 + (index % 28)).padStart(2, "0")}T08:00:00.000Z`,
    note: `nota "${index}"; con\nsalto`,
  }),
);

function request(format: ExportFormat): ExportRequest {
  return {
    filePath: "/tmp/copia",
    document: exchangeDocument({ sessions }),
    format,
    filter: { startDate: "2024-05-03" },
  };
}

describe("preparedExport", () => {
  it.each<ExportFormat>(["json", "csv"])(
    "builds in the worker, from slices, the very %s message built whole",
    async (format) => {
      const posted = stubWorker("runs");
      const message = await preparedExport(request(format));
      expect(message).toEqual(exportMessage(request(format)));
      const slices = posted.filter((input) => "sessions" in input);
      expect(slices.length).toBeGreaterThan(1);
      // The rest goes without the sessions, which went in the slices.
      const rest = posted.at(-1);
      expect(rest && "build" in rest && rest.build.document.sessions).toEqual([]);
    },
  );

  it("builds on the page when the worker's script cannot run", async () => {
    stubWorker("fails");
    expect(await preparedExport(request("json"))).toEqual(exportMessage(request("json")));
  });

  it("rejects with the reason when the text cannot be built", async () => {
    stubWorker("runs");
    const unbuildable = request("json");
    unbuildable.document.settings = { ...unbuildable.document.settings, huge: 10n } as never;
    await expect(preparedExport(unbuildable)).rejects.toThrow(/BigInt/);
  });
});
