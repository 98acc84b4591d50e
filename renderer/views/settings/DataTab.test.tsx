import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultStorageData } from "../../model/defaults";
import type { Session } from "../../model/types";
import { buildCsvExport } from "../../model/exchange/csvExport";
import { endSettings, shownNotice, startSettings, type SettingsPage } from "./settingsTestKit";

const reloadPage = vi.fn();
let page: SettingsPage | undefined;

beforeEach(() => {
  reloadPage.mockReset();
  vi.doMock("./pageReload", () => ({ reloadPage }));
});
afterEach(() => {
  vi.doUnmock("./pageReload");
  endSettings(page);
  page = undefined;
});

const session = (id: string, startedAt: string, extra: Partial<Session> = {}): Session => ({
  id,
  projectId: "proj-coding",
  startedAt,
  endedAt: startedAt,
  durationSec: 1500,
  type: "pomodoro",
  ...extra,
});

const stored = [
  session("s-old", "2026-12-01T08:00:00.000Z"),
  session("s-kept", "2026-12-10T08:00:00.000Z"),
];

interface Shell {
  /** What the save and open dialogs answer; null: the user cancels. */
  savePath: string | null;
  openPath: string | null;
  /** The answer to yes/no questions. */
  answer: boolean;
  files: Record<string, string>;
  questions: string[];
  onOpen?: () => void;
}

async function openDataTab(
  options: { isFallback?: boolean; error?: string; dataFolder?: unknown } = {},
) {
  const shell: Shell = {
    savePath: "/home/ana/export.json",
    openPath: null,
    answer: true,
    files: {},
    questions: [],
  };
  page = await startSettings({
    prepare(prepared) {
      prepared.storage.setDocument({ ...defaultStorageData(), sessions: stored });
      const { host } = prepared;
      host.handle("dialog:save", () => shell.savePath);
      host.handle("dialog:open", () => {
        shell.onOpen?.();
        return shell.openPath;
      });
      host.handle("dialog:message", (args) => {
        shell.questions.push(String(args.message));
        return shell.answer;
      });
      host.handle("write_export_file", (args) => {
        shell.files[String(args.filePath)] = String(args.content);
        return null;
      });
      host.handle("read_import_file", (args) => {
        const text = shell.files[String(args.filePath)];
        if (text === undefined) throw "No se pudo leer el archivo: No such file (os error 2)";
        return text;
      });
      host.handle("open_data_folder", () => null);
      if (options.isFallback || options.error || options.dataFolder !== undefined) {
        host.handle("get_storage_data", () => ({
          success: true,
          data: prepared.storage.document(),
          isFallback: options.isFallback === true,
          storagePath: "/home/ana/.local/share/app.quillmet.Quillmet/data/quillmet.json",
          dataFolder: options.dataFolder,
        }));
      }
    },
  });
  await page.openTab("Datos & Respaldo");
  return shell;
}

/** Clicks a button and lets the whole chain of host answers behind it come in. */
async function click(name: string | RegExp) {
  fireEvent.click(screen.getByRole("button", { name }));
  for (let round = 0; round < 5; round += 1) await page!.flush();
}

function storedSessionIds(): string[] {
  return (page!.storage.document().sessions as Session[]).map((kept) => kept.id);
}

describe("export", () => {
  it("writes the JSON of the store to the chosen file with only the filled filters", async () => {
    const shell = await openDataTab();
    fireEvent.change(screen.getByLabelText("Desde:"), { target: { value: "05/12/2026" } });
    await click("Exportar JSON");
    const [saveCall] = page!.host.callsOf("dialog:save");
    expect(saveCall).toEqual({
      title: "Exportar datos de Quillmet (JSON)",
      defaultPath: "quillmet-export-2026-12-15.json",
      filters: [{ name: "Archivos JSON", extensions: ["json"] }],
    });
    const written = JSON.parse(shell.files["/home/ana/export.json"]);
    expect(Object.keys(written)).toEqual([
      "schemaVersion",
      "projects",
      "tasks",
      "sessions",
      "presets",
      "settings",
      "activeTimer",
    ]);
    expect(written.sessions.map((kept: Session) => kept.id)).toEqual(["s-kept"]);
    expect(shownNotice()).toEqual({
      kind: "success",
      text: "Archivo exportado con éxito en: /home/ana/export.json",
    });
  });

  it.each(["31/02/2026", "5/12", "ayer"])(
    "asks for no file while a filter's text %s is no date",
    async (text) => {
      await openDataTab();
      fireEvent.change(screen.getByLabelText("Hasta:"), { target: { value: text } });
      await click("Exportar JSON");
      expect(page!.host.callsOf("dialog:save")).toEqual([]);
      expect(shownNotice()).toEqual({
        kind: "error",
        text: "Error al exportar: una fecha de los filtros no es válida (dd/mm/aaaa).",
      });
    },
  );

  it("names the file after the local day", async () => {
    await openDataTab();
    // 00:30 in Madrid is still the day before in UTC.
    vi.setSystemTime(new Date(2026, 11, 16, 0, 30));
    await click("Exportar JSON");
    expect(page!.host.callsOf("dialog:save")[0].defaultPath).toBe(
      "quillmet-export-2026-12-16.json",
    );
  });

  it("writes the CSV of one project's sessions", async () => {
    const shell = await openDataTab();
    shell.savePath = "/home/ana/sesiones.csv";
    fireEvent.click(screen.getByRole("radio", { name: "CSV para Excel (UTF-8 con BOM)" }));
    fireEvent.change(screen.getByLabelText("Proyecto:"), { target: { value: "proj-coding" } });
    await click("Exportar CSV");
    expect(page!.host.callsOf("dialog:save")[0]).toMatchObject({
      title: "Exportar datos de Quillmet (CSV)",
      filters: [{ name: "Archivos CSV (Excel)", extensions: ["csv"] }],
    });
    const state = page!.useDataStore.getState();
    expect(shell.files["/home/ana/sesiones.csv"]).toBe(
      buildCsvExport(state.sessions, state.projects, state.tasks),
    );
  });

  it("lists every project of the store after all projects", async () => {
    await openDataTab();
    const options = screen.getAllByRole("option").map((option) => option.textContent);
    expect(options).toEqual([
      "Todos los proyectos",
      "Deep Work",
      "Desarrollo & Código",
      "Estudio & Lectura",
      "Gestión & Tareas",
    ]);
  });

  it("exports nothing from a document that could not be loaded, and says so", async () => {
    await openDataTab();
    act(() => page!.useDataStore.setState({ isDocumentLoaded: false }));
    await click("Exportar JSON");
    expect(page!.host.callsOf("dialog:save")).toEqual([]);
    expect(shownNotice()).toEqual({
      kind: "error",
      text: "Error al exportar: No se pudieron cargar los datos.",
    });
  });

  it("shows nothing when the dialog is closed and the host's text when writing fails", async () => {
    const shell = await openDataTab();
    shell.savePath = null;
    await click("Exportar JSON");
    expect(page!.host.callsOf("write_export_file")).toEqual([]);
    expect(shownNotice()).toBeNull();

    shell.savePath = "/sin/carpeta/x.json";
    page!.host.handle("write_export_file", () => {
      throw "No se pudo guardar el archivo: No such file or directory (os error 2)";
    });
    await click("Exportar JSON");
    expect(shownNotice()).toEqual({
      kind: "error",
      text: "Error al exportar: No se pudo guardar el archivo: No such file or directory (os error 2)",
    });
  });
});

describe("the buttons that open a file dialog", () => {
  it.each([
    ["Exportar JSON", "dialog:save"],
    ["Seleccionar archivo para importar (JSON / CSV)", "dialog:open"],
  ])(
    "%s keeps the focus while its dialog is open, and a second press opens no second one",
    async (name, dialog) => {
      await openDataTab();
      let closeDialog: (path: null) => void = () => undefined;
      page!.host.handle(dialog, () => new Promise((resolve) => (closeDialog = resolve)));
      const button = screen.getByRole("button", { name });
      button.focus();
      await click(name);
      await click(name);
      expect(page!.host.callsOf(dialog)).toHaveLength(1);
      // Busy but not disabled: a disabled button gives up the focus.
      expect(button).toBeEnabled();
      expect(button).toHaveAttribute("aria-disabled", "true");
      expect(document.activeElement).toBe(button);

      closeDialog(null);
      for (let round = 0; round < 5; round += 1) await page!.flush();
      expect(button).toHaveAttribute("aria-disabled", "false");
      expect(document.activeElement).toBe(button);
      await click(name);
      expect(page!.host.callsOf(dialog)).toHaveLength(2);
    },
  );
});

describe("import", () => {
  const importedFile = JSON.stringify({
    schemaVersion: 2,
    projects: [],
    sessions: [
      session("n1", "2026-12-12T08:00:00.000Z"),
      session("n2", "2026-12-13T08:00:00.000Z"),
      session("n3", "2026-11-01T08:00:00.000Z"),
      session("s-kept", "2026-12-10T08:00:00.000Z", { note: "del archivo" }),
    ],
  });

  it("merges a file, counts what it added and updated, saves and reloads 1.5 s later", async () => {
    const shell = await openDataTab();
    shell.files["/home/ana/respaldo.json"] = importedFile;
    shell.openPath = "/home/ana/respaldo.json";
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(page!.host.callsOf("dialog:open")[0]).toEqual({
      title: "Importar datos a Quillmet (Modo Fusión)",
      multiple: false,
      filters: [
        { name: "Archivos compatibles (JSON, CSV)", extensions: ["json", "csv"] },
        { name: "Archivos JSON", extensions: ["json"] },
        { name: "Archivos CSV", extensions: ["csv"] },
      ],
    });
    expect(shell.questions).toEqual([]);
    expect(shownNotice()).toEqual({
      kind: "success",
      text: "Datos importados con éxito (3 sesiones nuevas añadidas, 1 actualizadas). Recargando almacén...",
    });
    expect(storedSessionIds()).toEqual(["n2", "n1", "s-kept", "s-old", "n3"]);
    expect(page!.useDataStore.getState().sessions.map((kept) => kept.id)).toEqual(
      storedSessionIds(),
    );
    expect(reloadPage).not.toHaveBeenCalled();
    await page!.flush(1500);
    expect(reloadPage).toHaveBeenCalledTimes(1);
  });

  it("merges into the sessions recorded while the dialog was open", async () => {
    const shell = await openDataTab();
    shell.files["/home/ana/respaldo.json"] = importedFile;
    shell.openPath = "/home/ana/respaldo.json";
    shell.onOpen = () => {
      void page!.useDataStore
        .getState()
        .addSession({ ...session("", "2026-12-15T08:00:00.000Z"), id: undefined });
    };
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(storedSessionIds()).toHaveLength(6);
    expect(storedSessionIds()[0]).toMatch(/^sess_/);
  });

  it("asks before a replace and does nothing on no", async () => {
    const shell = await openDataTab();
    shell.answer = false;
    fireEvent.click(screen.getByRole("radio", { name: /Reemplazar Todo/ }));
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(shell.questions).toEqual([
      '⚠️ ATENCIÓN: En JSON, "Reemplazar todo" sustituye los datos actuales. En CSV, sustituye el historial de sesiones y conserva proyectos y ajustes. Se creará una copia de seguridad automática antes de guardar. ¿Deseas continuar?',
    ]);
    expect(page!.host.callsOf("dialog:open")).toEqual([]);
    expect(shownNotice()).toBeNull();
  });

  it("replaces with a JSON file after a yes, without counts", async () => {
    const shell = await openDataTab();
    shell.files["/home/ana/respaldo.json"] = importedFile;
    shell.openPath = "/home/ana/respaldo.json";
    fireEvent.click(screen.getByRole("radio", { name: /Reemplazar Todo/ }));
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(page!.host.callsOf("dialog:open")[0].title).toBe(
      "Importar datos a Quillmet (Reemplazar Todo)",
    );
    expect(shownNotice()?.text).toBe("Datos importados con éxito. Recargando almacén...");
    expect(storedSessionIds()).toEqual(["n1", "n2", "n3", "s-kept"]);
    expect(page!.storage.document().projects).toEqual([]);
  });

  it("refuses a replace by a file with broken settings and saves nothing", async () => {
    const shell = await openDataTab();
    shell.files["/home/ana/roto.json"] = JSON.stringify({
      ...JSON.parse(importedFile),
      settings: ["dark"],
    });
    shell.openPath = "/home/ana/roto.json";
    fireEvent.click(screen.getByRole("radio", { name: /Reemplazar Todo/ }));
    const savesBefore = page!.storage.saves().length;
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(shownNotice()).toEqual({
      kind: "error",
      text: 'Error de importación: Estructura inválida: la propiedad "settings" debe ser un objeto.',
    });
    expect(page!.storage.saves()).toHaveLength(savesBefore);
    expect(storedSessionIds()).toEqual(["s-old", "s-kept"]);
    await page!.flush(2000);
    expect(reloadPage).not.toHaveBeenCalled();
  });

  it("reads a file ending in .CSV as CSV and replaces only the sessions", async () => {
    const shell = await openDataTab();
    shell.files["/home/ana/DATA.CSV"] = buildCsvExport(
      [session("c1", "2026-12-14T08:00:00.000Z")],
      [],
    );
    shell.openPath = "/home/ana/DATA.CSV";
    const kept = page!.storage.document();
    fireEvent.click(screen.getByRole("radio", { name: /Reemplazar Todo/ }));
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(storedSessionIds()).toEqual(["c1"]);
    expect(page!.storage.document().projects).toEqual(defaultStorageData().projects);
    for (const key of ["projects", "tasks", "presets"]) {
      expect(page!.storage.document()[key]).toEqual(kept[key]);
    }
    // The lists it keeps as loaded go whole under names of the page's own,
    // never the ones the host gave them at load, which no page may give.
    const sent = page!.storage.requests().at(-1)?.revisions as Record<string, string>;
    expect(Object.keys(sent).sort()).toEqual(["presets", "projects", "sessions", "tasks"]);
    for (const revision of Object.values(sent)) expect(revision).toMatch(/^p[0-9a-f]{8}-\d+$/);
    expect(shownNotice()?.text).toBe("Datos importados con éxito. Recargando almacén...");
  });

  it.each([
    ["merge", null],
    ["replace", /Reemplazar Todo/],
  ])(
    "in %s mode refuses a CSV file whose quote is never closed and changes nothing",
    async (_mode, modeButton) => {
      const shell = await openDataTab();
      const written = buildCsvExport(
        [
          session("c1", "2026-12-14T08:00:00.000Z"),
          session("c2", "2026-12-14T09:00:00.000Z", { note: "nota" }),
          session("c3", "2026-12-14T10:00:00.000Z"),
        ],
        [],
      );
      // One quote of the second session's note is lost, as a hand edit may leave it.
      shell.files["/home/ana/roto.csv"] = written.replace('"nota"', '"nota');
      shell.openPath = "/home/ana/roto.csv";
      if (modeButton) fireEvent.click(screen.getByRole("radio", { name: modeButton }));
      const savesBefore = page!.storage.saves().length;
      await click("Seleccionar archivo para importar (JSON / CSV)");
      expect(shownNotice()).toEqual({
        kind: "error",
        text: "Error de importación: El archivo CSV tiene unas comillas sin cerrar: se abren en la fila 3 y siguen hasta el final del archivo. No se ha importado nada.",
      });
      expect(page!.storage.saves()).toHaveLength(savesBefore);
      expect(storedSessionIds()).toEqual(["s-old", "s-kept"]);
      expect(page!.useDataStore.getState().sessions.map((kept) => kept.id)).toEqual([
        "s-old",
        "s-kept",
      ]);
      await page!.flush(2000);
      expect(reloadPage).not.toHaveBeenCalled();
    },
  );

  it("shows the storage's failure and does not reload", async () => {
    const shell = await openDataTab();
    shell.files["/home/ana/respaldo.json"] = importedFile;
    shell.openPath = "/home/ana/respaldo.json";
    page!.storage.answerFailure("No se pudo escribir: disco lleno");
    await click("Seleccionar archivo para importar (JSON / CSV)");
    expect(shownNotice()).toEqual({
      kind: "error",
      text: "Error de importación: No se pudo escribir: disco lleno",
    });
    expect(page!.useDataStore.getState().sessions.map((kept) => kept.id)).toEqual([
      "s-old",
      "s-kept",
    ]);
    await page!.flush(2000);
    expect(reloadPage).not.toHaveBeenCalled();
  });
});

describe("the data folder card", () => {
  it("shows the data file's path and opens its folder", async () => {
    await openDataTab();
    expect(screen.getByLabelText("Ruta del archivo de datos")).toHaveTextContent(
      "/home/usuario/.local/share/quillmet/data",
    );
    expect(screen.queryByText(/almacenamiento seguro/)).toBeNull();
    await click("Abrir carpeta en el gestor de archivos");
    expect(page!.host.callsOf("open_data_folder")).toHaveLength(1);
    expect(shownNotice()).toBeNull();
    page!.host.handle("open_data_folder", () => {
      throw "No se pudo abrir la carpeta de datos: xdg-open no está instalado";
    });
    await click("Abrir carpeta en el gestor de archivos");
    expect(shownNotice()).toEqual({
      kind: "error",
      text: "No se pudo abrir la carpeta de datos: xdg-open no está instalado",
    });
  });

  it("shows the fallback notice with the path in the user's data folder", async () => {
    await openDataTab({ isFallback: true });
    expect(screen.getByLabelText("Ruta del archivo de datos")).toHaveTextContent(
      "/home/ana/.local/share/app.quillmet.Quillmet/data/quillmet.json",
    );
    expect(
      screen.getByText(
        "El directorio del ejecutable carece de permisos de escritura. Se ha activado el almacenamiento seguro en la carpeta de datos del usuario.",
      ),
    ).toBeInTheDocument();
  });

  const granted = " Se ha activado el almacenamiento seguro en la carpeta de datos del usuario.";
  it.each([
    [
      "a copy of the document beside a read-only executable",
      true,
      {
        mode: "fallback",
        reason: "readOnly",
        copiedFrom: "/media/usb/quillmet/data/quillmet.json",
      },
      "El directorio del ejecutable está en un medio de solo lectura." +
        granted +
        " Se ha empezado con una copia de tus datos de /media/usb/quillmet/data/quillmet.json, que siguen intactos.",
    ],
    [
      "a full folder without a document",
      true,
      { mode: "fallback", reason: "noRoom" },
      "El directorio del ejecutable no tiene espacio libre." + granted,
    ],
    [
      "a folder that cannot be written for another reason",
      true,
      { mode: "fallback", reason: "unwritable" },
      "No se puede escribir en el directorio del ejecutable." + granted,
    ],
    [
      "a full folder kept for the document it holds",
      false,
      { mode: "portable", reason: "noRoom" },
      "El directorio del ejecutable no tiene espacio libre. Tus datos se muestran, pero los cambios no se guardarán hasta que haya espacio.",
    ],
    [
      "a document the user's folder could not take",
      false,
      { mode: "portable", reason: "denied", copyError: "No space left on device (os error 28)" },
      "El directorio del ejecutable carece de permisos de escritura. No se pudieron copiar tus datos a la carpeta de datos del usuario (No space left on device (os error 28)): se muestran desde el directorio del ejecutable y los cambios no se podrán guardar.",
    ],
    [
      "a document beside the executable that cannot be read",
      false,
      {
        mode: "portable",
        reason: "readOnly",
        copyError: "Permission denied (os error 13)",
        unreadable: "/media/usb/quillmet/data/quillmet.json",
      },
      "El directorio del ejecutable está en un medio de solo lectura. No se pudo leer /media/usb/quillmet/data/quillmet.json (Permission denied (os error 13)), así que tus datos no se han copiado a la carpeta de datos del usuario: los cambios no se podrán guardar, y la copia se intentará de nuevo en el próximo inicio.",
    ],
    // A note the page cannot read leaves the fallback flag to speak.
    [
      "an unknown note",
      true,
      { mode: 7 },
      "El directorio del ejecutable carece de permisos de escritura." + granted,
    ],
  ])("says how the folder was chosen: %s", async (_case, isFallback, dataFolder, notice) => {
    await openDataTab({ isFallback, dataFolder });
    expect(screen.getByText(notice)).toBeInTheDocument();
  });

  it.each([
    ["the folder beside the executable", { mode: "portable" }],
    ["the installed program's own folder", { mode: "installed" }],
  ])("has nothing to say about %s", async (_case, dataFolder) => {
    await openDataTab({ dataFolder });
    expect(screen.queryByText(/directorio del ejecutable/)).toBeNull();
  });

  it("shows the store's last failure in red until a save succeeds", async () => {
    await openDataTab();
    page!.storage.answerFailure("Permiso denegado (os error 13)");
    await page!.useDataStore.getState().updateSettings({ dailyGoalMin: 60 });
    await page!.flush();
    expect(
      screen.getByText(
        "No se pudo leer o guardar el almacenamiento: Permiso denegado (os error 13)",
      ),
    ).toBeInTheDocument();
    page!.storage.answerFailure(null);
    await page!.useDataStore.getState().updateSettings({ dailyGoalMin: 90 });
    await page!.flush();
    expect(screen.queryByText(/No se pudo leer o guardar el almacenamiento/)).toBeNull();
  });
});

describe("a save the disk did not confirm", () => {
  const unconfirmedText =
    "Los datos se guardaron, pero no se pudo confirmar que el disco los conserve: Input/output error (os error 5)";

  it("keeps what the file holds on screen and says so until a save is confirmed", async () => {
    await openDataTab();
    page!.storage.answerUnconfirmed(unconfirmedText);
    await click("Vaciar sesiones");
    // The history is emptied on the disk, so it stays emptied on screen.
    expect(page!.useDataStore.getState().sessions).toEqual([]);
    expect(storedSessionIds()).toEqual([]);
    expect(page!.useDataStore.getState().error).toBeNull();
    expect(screen.getByText(unconfirmedText)).toBeInTheDocument();
    page!.storage.answerUnconfirmed(null);
    await page!.useDataStore.getState().updateSettings({ dailyGoalMin: 90 });
    await page!.flush();
    expect(screen.queryByText(unconfirmedText)).toBeNull();
  });
});

describe("clearing the session history", () => {
  it("asks, and on no changes nothing", async () => {
    const shell = await openDataTab();
    shell.answer = false;
    await click("Vaciar sesiones");
    expect(shell.questions).toEqual(["¿Vaciar todo el historial de sesiones registradas?"]);
    expect(storedSessionIds()).toEqual(["s-old", "s-kept"]);
    expect(shownNotice()).toBeNull();
  });

  it("on yes empties the sessions only and reports it once saved", async () => {
    await openDataTab();
    await click("Vaciar sesiones");
    expect(storedSessionIds()).toEqual([]);
    expect(page!.storage.document().projects).toEqual(defaultStorageData().projects);
    expect(shownNotice()).toEqual({ kind: "success", text: "Historial de sesiones vaciado." });
  });

  it("keeps the sessions and shows the store's error when the save fails", async () => {
    await openDataTab();
    page!.storage.answerFailure("Disco lleno");
    await click("Vaciar sesiones");
    expect(shownNotice()).toEqual({ kind: "error", text: "Disco lleno" });
    expect(page!.useDataStore.getState().sessions.map((kept) => kept.id)).toEqual([
      "s-old",
      "s-kept",
    ]);
    expect(
      screen.getByText("No se pudo leer o guardar el almacenamiento: Disco lleno"),
    ).toBeInTheDocument();
  });
});
