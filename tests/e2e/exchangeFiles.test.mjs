// The files of an export and an import, as the host serves them: only a file
// the user chose in the program's own dialog is read or written, whatever a
// page names, in a message of a few bytes or of megabytes (read off the
// host's main thread); a file that cannot be read or written is reported in
// the page's notice and leaves nothing behind; and a page that goes while its
// large message is still being read leaves a host that goes on serving.
import assert from "node:assert/strict";
import {
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import {
  clickByTextScript,
  dataFiles,
  desktopEnvironment,
  noticeScript,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import { chooseInFileDialog } from "./support/fileDialogs.mjs";
import { onSmallDisk } from "./support/smallDisk.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { until } from "./support/waiting.mjs";

/** A history whose export is a few megabytes: more than a message the host reads on its main thread. */
function history(count) {
  return Array.from({ length: count }, (_, index) => {
    const start = Date.UTC(2026, 0, 1, 8) + index * 3_600_000;
    return {
      id: `sess-${index}`,
      projectId: "proj-deepwork",
      startedAt: new Date(start).toISOString(),
      endedAt: new Date(start + 1_500_000).toISOString(),
      durationSec: 1500,
      type: "pomodoro",
      note: `Sesión número ${index} de una historia larga, con "comillas" y acentos`,
      distractions: [],
      blockerWarnings: 0,
    };
  });
}

const longHistory = storedDocumentWith({ sessions: history(12_000) });

// Posts messages straight to the host's handler, as any script in the page
// could, and answers each reply's envelope (or what the post threw).
const postScript = `
  const [messages, done] = arguments;
  const handler = window.webkit.messageHandlers.quillmet;
  Promise.all(messages.map((message) =>
    handler.postMessage(JSON.stringify(message)).then(
      (reply) => JSON.parse(reply),
      (error) => ({ thrown: String(error) }))))
    .then(done);`;

/** A text of `bytes` bytes: from a megabyte on, a message is read off the host's main thread. */
const filler = (bytes) => "x".repeat(bytes);

async function openDataTab(app) {
  await until("the page", () => app.script("main", pageReadyScript), 20_000);
  await until("Ajustes", () =>
    app.script("main", clickByTextScript("nav button", "Ajustes")),
  );
  await until("the data tab", () =>
    app.script("main", clickByTextScript('[role="tab"]', "Datos & Respaldo")),
  );
  await until("Vaciar sesiones", () =>
    app.script(
      "main",
      `return [...document.querySelectorAll("button")].some((button) =>
         button.textContent.trim() === "Vaciar sesiones");`,
    ),
  );
}

/** Exports JSON through the save dialog to `path`; answers the notice that follows. */
async function exportThroughDialog(app, path) {
  const environment = desktopEnvironment(app.work);
  const before = await app.script("main", noticeScript);
  await until("Exportar JSON", () =>
    app.script("main", clickByTextScript("button", "Exportar JSON")),
  );
  await chooseInFileDialog(
    environment,
    "^Exportar datos de Quillmet \\(JSON\\)$",
    path,
  );
  return until(
    "the export's notice",
    async () => {
      const text = await app.script("main", noticeScript);
      return text && text !== before ? text : null;
    },
    60_000,
  );
}

test("a page naming a file no dialog chose reads and writes nothing, in a small message or a large one", async () => {
  const app = await startQuillmet({
    files: { ...dataFiles(longHistory), "secret.txt": "no para la página" },
  });
  try {
    await openDataTab(app);
    const chosen = join(app.work, "elegida.json");
    assert.equal(
      await exportThroughDialog(app, chosen),
      `Archivo exportado con éxito en: ${chosen}`,
    );
    const elsewhere = join(app.work, "otra.json");
    const secret = join(app.work, "secret.txt");
    const replies = await app.driver.executeAsyncScript(postScript, [
      {
        cmd: "write_export_file",
        args: { filePath: elsewhere, content: "{}" },
      },
      {
        cmd: "write_export_file",
        args: { filePath: elsewhere, content: filler(3 << 20) },
      },
      // Chosen for an export, never for an import.
      { cmd: "read_import_file", args: { filePath: chosen } },
      {
        cmd: "read_import_file",
        args: { filePath: secret, padding: filler(2 << 20) },
      },
      { cmd: "read_import_file", args: { filePath: "../secret.txt" } },
    ]);
    assert.deepEqual(replies, [
      {
        ok: false,
        error: "No se pudo guardar el archivo: ruta no elegida en el diálogo",
      },
      {
        ok: false,
        error: "No se pudo guardar el archivo: ruta no elegida en el diálogo",
      },
      {
        ok: false,
        error: "No se pudo leer el archivo: ruta no elegida en el diálogo",
      },
      {
        ok: false,
        error: "No se pudo leer el archivo: ruta no elegida en el diálogo",
      },
      {
        ok: false,
        error: "No se pudo leer el archivo: ruta no elegida en el diálogo",
      },
    ]);
    assert.equal(existsSync(elsewhere), false);
    // The chosen file still holds the export the user made.
    assert.equal(
      JSON.parse(readFileSync(chosen, "utf8")).sessions.length,
      longHistory.sessions.length,
    );
  } finally {
    await app.stop();
  }
});

test("an export the disk cannot hold and an import that cannot be read are told, and leave nothing behind", async () => {
  const disk = mkdtempSync(join(tmpdir(), "quillmet-e2e-disk-"));
  try {
    await onSmallDisk(disk, () => exportAndImportOnAFullDisk(disk));
  } finally {
    rmSync(disk, { recursive: true, force: true });
  }
});

async function exportAndImportOnAFullDisk(disk) {
  const app = await startQuillmet({
    files: {
      ...dataFiles(longHistory),
      // Latin-1, not UTF-8.
      "latin1.json": Buffer.from([0x7b, 0x22, 0xf1, 0x22, 0x7d]),
    },
  });
  try {
    await openDataTab(app);
    const onFullDisk = join(disk, "copia.json");
    assert.match(
      await exportThroughDialog(app, onFullDisk),
      /^Error al exportar: No se pudo guardar el archivo: .*No space left on device \(os error 28\)$/,
    );
    assert.deepEqual(readdirSync(disk), []);

    const environment = desktopEnvironment(app.work);
    const before = await app.script("main", noticeScript);
    await until("the import button", () =>
      app.script(
        "main",
        clickByTextScript("button", "Seleccionar archivo para importar"),
      ),
    );
    await chooseInFileDialog(
      environment,
      "^Importar datos a Quillmet \\(Modo Fusi.+n\\)$",
      join(app.work, "latin1.json"),
    );
    assert.equal(
      await until("the import's notice", async () => {
        const text = await app.script("main", noticeScript);
        return text && text !== before ? text : null;
      }),
      "Error de importación: No se pudo leer el archivo: stream did not contain valid UTF-8",
    );
    assert.equal(
      app.readDataJson("quillmet.json").sessions.length,
      longHistory.sessions.length,
    );
  } finally {
    await app.stop();
  }
}

test("a page that reloads while its large message is read gets no answer, and the host goes on", async () => {
  const app = await startQuillmet({ files: dataFiles(longHistory) });
  try {
    await openDataTab(app);
    const chosen = join(app.work, "copia.json");
    await exportThroughDialog(app, chosen);
    // Written by the message the gone page posted: the call was made, so it
    // is carried out, and its answer goes nowhere.
    const content = JSON.stringify({ escrito: "x".repeat(4 << 20) });
    await app.script(
      "main",
      `window.webkit.messageHandlers.quillmet.postMessage(JSON.stringify(
         { cmd: "write_export_file", args: { filePath: arguments[0], content: arguments[1] } }));
       location.reload();`,
      chosen,
      content,
    );
    await until(
      "the message's file",
      () => readFileSync(chosen, "utf8") === content,
      30_000,
    );
    // The new page is served: its document loads and an export works.
    await openDataTab(app);
    const next = join(app.work, "otra-copia.json");
    assert.equal(
      await exportThroughDialog(app, next),
      `Archivo exportado con éxito en: ${next}`,
    );
    assert.equal(
      JSON.parse(readFileSync(next, "utf8")).sessions.length,
      longHistory.sessions.length,
    );
  } finally {
    await app.stop();
  }
});
