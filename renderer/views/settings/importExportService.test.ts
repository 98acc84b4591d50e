import { describe, expect, it, vi } from "vitest";
import type { StorageSaveOutcome } from "../../model/types";
import { exchangeDocument, session } from "../../model/exchange/exchangeFixtures";
import { createImportExportService, type ImportExportDependencies } from "./importExportService";

function service(overrides: Partial<ImportExportDependencies> = {}) {
  const saved: object[] = [];
  const deps: Partial<ImportExportDependencies> = {
    readImportFile: vi.fn(async () => ""),
    writeExport: vi.fn(async () => null),
    openDataFolder: vi.fn(async () => null),
    openDialog: vi.fn(async () => null),
    saveDialog: vi.fn(async () => null),
    saveImported: vi.fn(async (document: object): Promise<StorageSaveOutcome> => {
      saved.push(document);
      return { success: true };
    }),
    documentWhole: async () => undefined,
    now: () => new Date(2024, 4, 1, 0, 30),
    ...overrides,
  };
  return { service: createImportExportService(deps), deps, saved };
}

const current = exchangeDocument({
  sessions: [session("s1", { startedAt: "2024-05-01T08:00:00.000Z" })],
});
const jsonFile = JSON.stringify({
  schemaVersion: 1,
  projects: [],
  sessions: [session("s2", { startedAt: "2024-05-02T08:00:00.000Z" })],
  settings: { theme: "light" },
});

describe("importExportService", () => {
  it("resolves to canceled and writes nothing when the save dialog is closed", async () => {
    const { service: exchange, deps } = service();
    expect(await exchange.exportData(current, "csv")).toEqual({ success: false, canceled: true });
    expect(deps.writeExport).not.toHaveBeenCalled();
  });

  it("turns a rejected dialog or command into an error result", async () => {
    const { service: exchange } = service({
      saveDialog: async () => {
        throw "Command dialog:save not allowed by ACL";
      },
      openDataFolder: async () => {
        throw new Error("sin gestor de archivos");
      },
    });
    expect(await exchange.exportData(current, "json")).toEqual({
      success: false,
      error: "Command dialog:save not allowed by ACL",
    });
    expect(await exchange.openDataFolder()).toEqual({
      success: false,
      error: "sin gestor de archivos",
    });
  });

  it.each([
    ["nothing chosen", null],
    ["two files", ["/a.json", "/b.json"]],
  ])("resolves to canceled and saves nothing with %s", async (_name, chosen) => {
    const { service: exchange, deps } = service({ openDialog: async () => chosen });
    expect(await exchange.importData(current, "merge")).toEqual({
      success: false,
      canceled: true,
    });
    expect(deps.readImportFile).not.toHaveBeenCalled();
    expect(deps.saveImported).not.toHaveBeenCalled();
  });

  it("reads a .txt file holding JSON as JSON and replaces with the validated document", async () => {
    const { service: exchange, saved } = service({
      openDialog: async () => "/datos/copia.txt",
      readImportFile: async () => jsonFile,
    });
    const result = await exchange.importData(current, "replace");
    expect(result).toMatchObject({ success: true, filePath: "/datos/copia.txt" });
    expect(result).not.toHaveProperty("stats");
    expect(saved[0]).toMatchObject({
      schemaVersion: 2,
      presets: [],
      settings: { theme: "light" },
    });
  });

  it("merges a JSON file into the document it asks for after reading the file", async () => {
    const later = exchangeDocument({
      sessions: [
        ...current.sessions,
        session("recorded", { startedAt: "2024-05-01T12:00:00.000Z" }),
      ],
    });
    const { service: exchange } = service({
      openDialog: async () => "/datos/copia.json",
      readImportFile: async () => jsonFile,
    });
    const result = await exchange.importData(() => later, "merge");
    expect(result).toMatchObject({ success: true, stats: { added: 1, updated: 0 } });
    if (!result.success) throw new Error("import failed");
    expect((result.data as typeof current).sessions.map((kept) => kept.id)).toEqual([
      "s2",
      "recorded",
      "s1",
    ]);
    expect((result.data as typeof current).settings).toBe(later.settings);
  });

  it("asks for the document only once it is whole", async () => {
    let whole = () => undefined as void;
    const asked = vi.fn(() => current);
    const documentWhole = vi.fn(() => new Promise<void>((resolve) => (whole = resolve)));
    const { service: exchange, deps } = service({
      openDialog: async () => "/datos/copia.json",
      readImportFile: vi.fn(async () => jsonFile),
      documentWhole,
    });
    const result = exchange.importData(asked, "merge");
    // The file is read and the service waits for the document.
    await vi.waitFor(() => expect(documentWhole).toHaveBeenCalledOnce());
    expect(deps.readImportFile).toHaveBeenCalledOnce();
    expect(asked).not.toHaveBeenCalled();
    whole();
    await expect(result).resolves.toMatchObject({ success: true, stats: { added: 1 } });
    expect(asked).toHaveBeenCalledTimes(1);
  });

  it("merges CSV sessions only, newest first", async () => {
    const csv = `\uFEFFID;Fecha Inicio;Fecha Fin;Duración (min)\r\n"c1";"2024-06-01T08:00:00.000Z";"";"25,0"`;
    const { service: exchange, saved } = service({
      openDialog: async () => "/datos/SESIONES.CSV",
      readImportFile: async () => csv,
    });
    expect(await exchange.importData(current, "merge")).toMatchObject({
      success: true,
      stats: { added: 1, updated: 0 },
    });
    expect(saved[0]).toMatchObject({
      projects: current.projects,
      tasks: current.tasks,
      presets: current.presets,
      settings: current.settings,
      sessions: [{ id: "c1" }, { id: "s1" }],
    });
  });

  it.each([
    ["invalid JSON", "/x.json", "{", "El archivo no contiene un JSON válido (sintaxis corrupta)."],
    ["an empty CSV", "/x.csv", "", "El archivo CSV está vacío o solo contiene cabeceras."],
  ])("reports %s and saves nothing", async (_name, path, text, error) => {
    const { service: exchange, deps } = service({
      openDialog: async () => path,
      readImportFile: async () => text,
    });
    expect(await exchange.importData(current, "replace")).toEqual({ success: false, error });
    expect(deps.saveImported).not.toHaveBeenCalled();
  });

  it("reports the storage's text, or its own when there is none", async () => {
    const failing = (response: StorageSaveOutcome) =>
      service({
        openDialog: async () => "/x.json",
        readImportFile: async () => jsonFile,
        saveImported: async () => response,
      }).service;
    expect(
      await failing({ success: false, error: "Disco lleno" }).importData(current, "merge"),
    ).toEqual({
      success: false,
      error: "Disco lleno",
    });
    expect(await failing({ success: false }).importData(current, "merge")).toEqual({
      success: false,
      error: "No se pudieron guardar los datos importados.",
    });
  });
});
