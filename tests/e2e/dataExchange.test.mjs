// Export and import through the real native dialogs: export the sessions as
// CSV to a file typed into the save dialog, empty the history, import the
// file back in merge mode and find the same sessions on disk; then a replace
// import of a file with broken settings is refused and the data file stays
// as it was.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { By, Origin } from "selenium-webdriver";
import {
  dataFiles,
  deepWorkProject,
  desktopEnvironment,
  storedDocumentWith,
  visibleWindows,
} from "./support/desktopTools.mjs";
import {
  answerYes,
  chooseInFileDialog,
  xdotool,
} from "./support/fileDialogs.mjs";
import {
  clickWhereSteady,
  pageReadyScript,
  startQuillmet,
} from "./support/quillmet.mjs";
import { screen } from "./support/screenWindows.mjs";
import {
  clickWhenReady,
  firstTextOf,
  sleep,
  steadily,
  until,
} from "./support/waiting.mjs";

const sessions = [
  {
    id: "sess_3",
    projectId: "proj-coding",
    startedAt: "2026-12-14T16:00:00.000Z",
    endedAt: "2026-12-14T16:25:00.000Z",
    durationSec: 1500,
    type: "pomodoro",
    note: 'Revisión "final"; con punto y coma\ny una segunda línea',
    taskId: "task_1",
    focusRating: 4,
    focusNote: "=SUMA(A1:A9)",
    distractions: [{ at: "2026-12-14T16:10:00.000Z", category: "móvil" }],
    blockerWarnings: 1,
  },
  {
    id: "sess_2",
    projectId: "proj-deepwork",
    startedAt: "2026-12-14T10:00:00.000Z",
    endedAt: "2026-12-14T10:05:00.000Z",
    durationSec: 300,
    type: "shortBreak",
    note: "'apóstrofo y -guion",
    distractions: [],
    blockerWarnings: 0,
  },
  {
    id: "sess_1",
    projectId: "proj-deepwork",
    startedAt: "2026-12-13T08:00:00.000Z",
    endedAt: "2026-12-13T08:50:00.000Z",
    durationSec: 3000,
    type: "stopwatch",
    distractions: [],
    blockerWarnings: 0,
  },
];

const storedDocument = storedDocumentWith({
  projects: [
    deepWorkProject,
    {
      id: "proj-coding",
      name: "Código",
      color: "#06B6D4",
      createdAt: "2026-01-01T00:00:00.000Z",
    },
  ],
  tasks: [
    {
      id: "task_1",
      title: "Informe anual",
      projectId: "proj-coding",
      status: "en curso",
      createdAt: "2026-12-01T08:00:00.000Z",
      completedAt: null,
      order: 0,
    },
  ],
  sessions,
  settings: { colorTheme: "aurora", theme: "dark" },
});

/**
 * Clicks an element once it is on the page, and only where it stays: a
 * scroll into view can make a view re-render and shift what it shows a
 * frame later. The notice is not such a thing (a test below clicks right
 * after it, as a person would).
 */
const click = (driver, xpath) => clickWhereSteady(driver, By.xpath(xpath));

const clickButton = (driver, text) =>
  click(driver, `//button[normalize-space(.)="${text}"]`);

/** The text of the page's notice, "" while there is none. */
const noticeText = (driver) =>
  firstTextOf(driver, By.css('[role="status"], [role="alert"]'));

/**
 * The notice that follows `before`, the one on screen when the action began:
 * a success notice stays for seconds, so the one of the step before can
 * still be there while a file dialog and its import take their time.
 */
const noticeAfter = (driver, before, what) =>
  until(what, async () => {
    const text = await noticeText(driver);
    return text && text !== before ? text : null;
  });

async function openDataTab(driver) {
  // The page shows itself once the stored theme is applied.
  await until("the page to become visible", () =>
    driver.executeScript(pageReadyScript),
  );
  await clickButton(driver, "Ajustes");
  await click(
    driver,
    '//*[@role="tab"][normalize-space(.)="Datos & Respaldo"]',
  );
  await until(
    "the data tab",
    async () =>
      (
        await driver.findElements(
          By.xpath('//button[normalize-space(.)="Vaciar sesiones"]'),
        )
      ).length > 0,
    10_000,
  );
}

test("a CSV export, written through the save dialog, imports back in merge mode with the same sessions", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocument),
  });
  try {
    const environment = desktopEnvironment(app.work);
    const exportPath = join(app.work, "sesiones.csv");
    await app.inWindow("main", async (driver) => {
      await openDataTab(driver);
      await click(driver, '//label[contains(., "CSV para Excel")]');
      const before = await noticeText(driver);
      await clickButton(driver, "Exportar CSV");
      await chooseInFileDialog(
        environment,
        "^Exportar datos de Quillmet \\(CSV\\)$",
        exportPath,
      );
      assert.equal(
        await noticeAfter(driver, before, "the export notice"),
        `Archivo exportado con éxito en: ${exportPath}`,
      );
    });
    const exported = readFileSync(exportPath);
    assert.deepEqual([...exported.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    // The note's own line break stays inside its quoted value: one line per session after the header.
    const lines = exported.toString("utf8").split("\r\n");
    assert.equal(lines.length, 1 + sessions.length);
    assert.ok(
      lines[1].includes(
        '"Revisión ""final""; con punto y coma\ny una segunda línea"',
      ),
    );
    assert.ok(
      lines[1].includes(`"'=SUMA(A1:A9)"`),
      "formula-like cells are guarded",
    );

    await app.inWindow("main", async (driver) => {
      const before = visibleWindows(environment, "^Quillmet$");
      await clickButton(driver, "Vaciar sesiones");
      await answerYes(environment, before);
      await until(
        "the history to be emptied",
        async () =>
          (await noticeText(driver)) === "Historial de sesiones vaciado.",
      );
    });
    assert.deepEqual(app.readDataJson("quillmet.json").sessions, []);

    await app.inWindow("main", async (driver) => {
      const before = await noticeText(driver);
      await clickButton(
        driver,
        "Seleccionar archivo para importar (JSON / CSV)",
      );
      await chooseInFileDialog(
        environment,
        "^Importar datos a Quillmet \\(Modo Fusi.+n\\)$",
        exportPath,
      );
      assert.equal(
        await noticeAfter(driver, before, "the import notice"),
        "Datos importados con éxito (3 sesiones nuevas añadidas, 0 actualizadas). Recargando almacén...",
      );
    });
    assert.deepEqual(app.readDataJson("quillmet.json").sessions, sessions);

    // The page reloads and comes back with the imported sessions.
    await app.inWindow("main", async (driver) => {
      await until(
        "the reload",
        async () =>
          !(await driver.findElements(By.xpath('//*[@role="tab"]'))).length,
      );
      await openDataTab(driver);
    });
  } finally {
    await app.stop();
  }
});

test("a notice on screen moves nothing: a click right after scrolling down lands on its button", async () => {
  const app = await startQuillmet({ files: dataFiles(storedDocument) });
  try {
    const environment = desktopEnvironment(app.work);
    await app.inWindow("main", async (driver) => {
      await openDataTab(driver);
      // The export is made from the top of the tab, the heading in sight.
      await driver.executeScript(
        'document.querySelector(".settings-view").scrollTop = 0',
      );
      await clickWhenReady(
        driver,
        By.xpath('//button[normalize-space(.)="Exportar JSON"]'),
      );
      await chooseInFileDialog(
        environment,
        "^Exportar datos de Quillmet \\(JSON\\)$",
        join(app.work, "copia.json"),
      );
      await until("the export notice", () => noticeText(driver));

      // Scrolled to the bottom card, with the notice below the panel. The
      // pointer goes where the button was seen when the scroll ended and
      // presses as soon as a person's hand gets there, without waiting for
      // the page to settle.
      const { x, y } = await steadily(
        "the place of Vaciar sesiones",
        async () =>
          driver.executeScript(
            `const target = arguments[0];
           target.scrollIntoView({ block: "end" });
           const box = target.getBoundingClientRect();
           return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };`,
            await driver.findElement(
              By.xpath('//button[normalize-space(.)="Vaciar sesiones"]'),
            ),
          ),
      );
      const before = visibleWindows(environment, "^Quillmet$");
      await driver
        .actions()
        .pause(250)
        .move({ x, y, origin: Origin.VIEWPORT })
        .press()
        .release()
        .perform();
      const question = await until("the question to empty the history", () =>
        visibleWindows(environment, "^Quillmet$").find(
          (id) => !before.includes(id),
        ),
      );
      // No, which has the focus: the history stays.
      xdotool(environment, "windowactivate", "--sync", question);
      await sleep(300);
      xdotool(environment, "key", "Return");
      await until(
        "the question to close",
        () => !visibleWindows(environment, "^Quillmet$").includes(question),
      );
    });
    assert.deepEqual(app.readDataJson("quillmet.json").sessions, sessions);
  } finally {
    await app.stop();
  }
});

test("a replace import of a file with broken settings is refused and nothing is saved", async () => {
  const app = await startQuillmet({
    files: {
      ...dataFiles(storedDocument),
      "broken.json": JSON.stringify({
        ...storedDocument,
        sessions: [],
        settings: { closeToTray: "no" },
      }),
    },
  });
  try {
    const environment = desktopEnvironment(app.work);
    await app.inWindow("main", async (driver) => {
      await openDataTab(driver);
      // One click on the path selects all of it, ready to copy.
      await click(driver, '//*[@aria-label="Ruta del archivo de datos"]');
      assert.equal(
        await driver.executeScript("return window.getSelection().toString()"),
        join(app.dataFolder, "quillmet.json"),
      );
    });
    const storedBefore = app.readDataFile("quillmet.json");
    await app.inWindow("main", async (driver) => {
      await click(
        driver,
        '//label[contains(., "Sobreescribe todos los datos")]',
      );
      const before = visibleWindows(environment, "^Quillmet$");
      const noticeBefore = await noticeText(driver);
      await clickButton(
        driver,
        "Seleccionar archivo para importar (JSON / CSV)",
      );
      await answerYes(environment, before);
      await chooseInFileDialog(
        environment,
        "^Importar datos a Quillmet \\(Reemplazar Todo\\)$",
        join(app.work, "broken.json"),
      );
      assert.equal(
        await noticeAfter(driver, noticeBefore, "the import error"),
        'Error de importación: Ajuste "closeToTray" inválido: debe ser un valor verdadero o falso.',
      );
    });
    await sleep(2_000);
    assert.equal(app.readDataFile("quillmet.json"), storedBefore);
    assert.deepEqual(app.readDataJson("quillmet.json").sessions, sessions);
  } finally {
    await app.stop();
  }
});

/** Where the element at `xpath` stands in the page. */
const rectOf = (driver, xpath) =>
  steadily(`the place of ${xpath}`, async () =>
    (await driver.findElement(By.xpath(xpath))).getRect(),
  );

/**
 * The contrast of the text that the X server shows inside `rect`, a page
 * element's place in the main window, to the element's ground, in a shot
 * of the screen: its first `width` pixels, clear of its edge by 4 px.
 */
function inkContrast(environment, shot, rect, width) {
  const [window] = visibleWindows(environment, "^Quillmet$");
  const origin = Object.fromEntries(
    xdotool(environment, "getwindowgeometry", "--shell", window)
      .split("\n")
      .map((line) => line.split("=")),
  );
  const inset = 4;
  return Number(
    screen(
      environment,
      "ink",
      shot,
      String(Number(origin.X) + Math.round(rect.x) + inset),
      String(Number(origin.Y) + Math.round(rect.y) + inset),
      String(width),
      String(Math.round(rect.height) - 2 * inset),
    ),
  );
}

test("an empty date filter shows its format, readable and quieter than a chosen value", async () => {
  const app = await startQuillmet({
    files: {
      "bin/data/quillmet.json": JSON.stringify({
        ...storedDocument,
        settings: { colorTheme: "aurora", theme: "light" },
      }),
    },
  });
  try {
    const environment = desktopEnvironment(app.work);
    await app.inWindow("main", async (driver) => {
      await openDataTab(driver);
      // The engine's own date field showed today's date in a faint grey,
      // which read as a chosen day; the project list beside it holds a real
      // choice in the same colours.
      const filter = await rectOf(
        driver,
        '//label[contains(., "Desde:")]//input',
      );
      const project = await rectOf(
        driver,
        '//label[contains(., "Proyecto:")]//select',
      );
      assert.deepEqual(
        await driver.executeScript(
          "const field = document.querySelector('input[aria-label=\"Desde:\"]'); return [field.value, field.placeholder];",
        ),
        ["", "dd/mm/aaaa"],
      );
      await driver.executeScript(
        "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));",
      );
      const shot = join(app.work, "filters.png");
      screen(environment, "shot", shot);
      const emptyInk = inkContrast(environment, shot, filter, 70);
      const chosenInk = inkContrast(environment, shot, project, 70);
      assert.ok(
        emptyInk >= 4.5 && emptyInk < chosenInk,
        `empty date filter ${emptyInk}:1, chosen project ${chosenInk}:1`,
      );
    });
  } finally {
    await app.stop();
  }
});
