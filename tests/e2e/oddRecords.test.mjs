// A data file edited by hand: a task that is null and a project whose name
// is an object. The real program must open every tab on it, and after every
// tab has been opened and a session recorded the odd records must still be
// in the data file exactly as they were written.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { test } from "node:test";
import {
  clickButtonScript,
  dataFiles,
  deepWorkProject,
  desktopEnvironment,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { until } from "./support/waiting.mjs";

const shotsFolder = process.env.QUILLMET_SHOTS ?? "/work/notes/shots-robust";

const oddProject = {
  id: "proj-odd",
  name: { es: "Objeto" },
  color: "#10B981",
  createdAt: "2026-01-01T00:00:00.000Z",
};
const soundTask = {
  id: "task-a",
  title: "Informe anual",
  projectId: "proj-odd",
  status: "pendiente",
  createdAt: "2026-01-01T00:00:00.000Z",
  completedAt: null,
  order: 0,
};
const storedDocument = storedDocumentWith({
  projects: [deepWorkProject, oddProject],
  tasks: [null, soundTask],
  sessions: [
    {
      id: "sess-a",
      projectId: "proj-odd",
      taskId: "task-a",
      startedAt: "2026-01-05T09:00:00.000Z",
      endedAt: "2026-01-05T09:25:00.000Z",
      durationSec: 1500,
      type: "pomodoro",
    },
  ],
  settings: { colorTheme: "aurora", theme: "dark" },
});

/** The whole screen as the X server holds it (the root window's pixels). */
function captureScreen(environment, file) {
  execFileSync(
    "/usr/bin/python3",
    [
      "-c",
      `import sys, gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk
root = Gdk.get_default_root_window()
Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()).savev(sys.argv[1], "png", [], [])`,
      file,
    ],
    { env: environment },
  );
}

/** What shows that each tab's view is drawn. */
const tabs = [
  [
    "Temporizador",
    "return !!document.querySelector('button[aria-label=\"Modo foco\"]');",
  ],
  ["Tareas", headingScript("Tareas")],
  ["Calendario", "return !!document.querySelector('main h1');"],
  ["Estadísticas", headingScript("Estadísticas & Analítica")],
  ["Ajustes", headingScript("Ajustes & Preferencias")],
];

function headingScript(text) {
  return `return [...document.querySelectorAll('main h1, main h2')].some((heading) => heading.textContent.trim() === ${JSON.stringify(text)});`;
}

const pageFaultScript = `
  const text = document.body.textContent;
  return {
    failed: text.includes("Esta vista no se pudo mostrar.") || text.includes("Este diálogo no se pudo mostrar."),
    sidebar: !!document.querySelector("nav button[title='Tareas']"),
  };`;


test("every tab opens on a hand-edited file, and its odd records outlive every save", async () => {
  const app = await startQuillmet({ files: dataFiles(storedDocument) });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the page to become visible", () =>
      app.script("main", pageReadyScript),
    );

    for (const [label, shown] of tabs) {
      await until(`the ${label} tab to open`, async () => {
        await app.script(
          "main",
          `document.querySelector('nav button[title="${label}"]')?.click();`,
        );
        return app.script("main", shown);
      });
      const state = await app.script("main", pageFaultScript);
      assert.deepEqual(
        state,
        { failed: false, sidebar: true },
        `the ${label} tab`,
      );

      if (label === "Tareas") {
        await until("the task card", () =>
          app.script(
            "main",
            "return !!document.querySelector('li[aria-label=\"Informe anual\"]');",
          ),
        );
        mkdirSync(shotsFolder, { recursive: true });
        // What the user sees: the X server's own pixels, not the webview's snapshot.
        captureScreen(environment, `${shotsFolder}/tareas.png`);
      }
    }

    // A session entered by hand is one whole save of the document.
    await until("the calendar tab", () =>
      app.script(
        "main",
        `document.querySelector('nav button[title="Calendario"]').click(); return true;`,
      ),
    );
    await until("the session form", () =>
      app.script("main", clickButtonScript("Añadir sesión")),
    );
    await until("the session to be created", () =>
      app.script("main", clickButtonScript("Crear sesión")),
    );
    const stored = await until("the new session in the data file", () => {
      const document = app.readDataJson("quillmet.json");
      return document?.sessions?.length === 2 ? document : null;
    });

    assert.equal(stored.tasks[0], null);
    assert.deepEqual(stored.tasks[1], soundTask);
    assert.deepEqual(
      stored.projects.find((project) => project.id === "proj-odd"),
      oddProject,
    );
    assert.deepEqual(stored.sessions[1], storedDocument.sessions[0]);
    assert.deepEqual(await app.script("main", pageFaultScript), {
      failed: false,
      sidebar: true,
    });
  } finally {
    await app.stop();
  }
});
