// What a screen reader reaches. The program runs on a desktop with the
// accessibility bus that screen readers use, and each of its screens (the
// tabs, every settings section, the dialogs, the focus mode and the mini
// window) is read back over that bus: every text the page shows must be in
// the window's accessibility tree, and every control must have a name.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { screenAsRead, shownTextsScript } from "./support/accessibility.mjs";
import {
  dataFiles,
  deepWorkProject,
  storedDocumentWith,
  visibleWindows,
  desktopEnvironment,
} from "./support/desktopTools.mjs";
import { startQuillmet, waitForPageReady } from "./support/quillmet.mjs";
import { until } from "./support/waiting.mjs";

const hour = 3_600_000;
const iso = (ms) => new Date(ms).toISOString();

// Today's work, rated and with a distraction, so that the statistics, the
// calendar's day and the daily goal all have figures to show. The sessions
// start just after midnight, so that they are today's whenever the test runs.
function documentWithHistory() {
  const midnight = new Date();
  midnight.setHours(0, 0, 0, 0);
  const sessions = [0, 1, 2].map((index) => {
    const start = midnight.getTime() + index * 1_800_000;
    return {
      id: `session-${index}`,
      projectId: deepWorkProject.id,
      taskId: "task-report",
      startedAt: iso(start),
      endedAt: iso(start + 1_500_000),
      durationSec: 1500,
      type: "pomodoro",
      distractions: [{ at: iso(start + 60_000), category: "phone" }],
      focusRating: 4,
    };
  });
  const tasks = [
    {
      id: "task-report",
      title: "Escribir informe",
      projectId: deepWorkProject.id,
      estimatedPomodoros: 4,
      status: "en curso",
      createdAt: iso(midnight.getTime() - 24 * hour),
      completedAt: null,
      order: 0,
    },
  ];
  return storedDocumentWith({ sessions, tasks });
}

/** Runs a script in the main page that clicks the first element matching `selector`. */
async function click(app, selector, label = "main") {
  await until(`a click on ${selector}`, () =>
    app.script(
      label,
      `const element = document.querySelector(arguments[0]);
       if (!element) return false;
       element.click();
       return true;`,
      selector,
    ),
  );
}

/** Clicks the button or tab whose whole text is `text`. */
async function clickText(app, text, role = "button") {
  await until(`a click on "${text}"`, () =>
    app.script(
      "main",
      `const [text, role] = arguments;
       const candidates = role === "tab"
         ? document.querySelectorAll('[role="tab"]')
         : document.querySelectorAll("button");
       const element = [...candidates].find((candidate) => candidate.textContent.trim() === text);
       if (!element) return false;
       element.click();
       return true;`,
      text,
      role,
    ),
  );
}

const dialogShown = (app) =>
  until("a dialog to show", () =>
    app.script(
      "main",
      "return document.querySelector('[role=dialog]') !== null",
    ),
  );

async function pressEscape(app) {
  await app.inWindow("main", (driver) =>
    driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform(),
  );
  await until("the dialog to close", () =>
    app.script(
      "main",
      "return document.querySelector('[role=dialog]') === null",
    ),
  );
}

/**
 * Reads one screen and checks it: `mustShow` (texts this screen is known to
 * show, so that a page that draws nothing cannot pass) among the shown
 * texts, no shown text missing from the tree, no control without a name.
 */
async function checkScreen(
  app,
  screenName,
  { label = "main", mustShow = [] } = {},
) {
  // The main window's title shows the clock while a phase runs or waits.
  const title = label === "main" ? "(?!Quillmet Mini$).+" : "Quillmet Mini";
  const screen = await screenAsRead(app, label, title, mustShow);
  assert.deepEqual(
    screen.notShown,
    [],
    `${screenName}: texts not shown, among ${JSON.stringify(screen.shown)}`,
  );
  assert.deepEqual(
    screen.missing,
    [],
    `${screenName}: shown texts missing from the accessibility tree`,
  );
  assert.deepEqual(
    screen.nameless,
    [],
    `${screenName}: controls without a name`,
  );
}

test("a screen reader finds every shown text and a name for every control, on every screen", async () => {
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(documentWithHistory()),
  });
  try {
    await waitForPageReady(app);

    await checkScreen(app, "the timer tab", {
      mustShow: [
        "Quillmet",
        "Local & Portable",
        "Ciclo 1 de 4",
        "Deep Work",
        "Meta Diaria",
        "/ 4.0h (",
      ],
    });
    await clickText(app, "Cuenta Atrás");
    await checkScreen(app, "the countdown's set-up", {
      mustShow: ["Duración objetivo:"],
    });
    await clickText(app, "Pomodoro");
    const pickerName = await app.script(
      "main",
      "return document.querySelector('.nav-theme-button').getAttribute('aria-label')",
    );
    assert.equal(pickerName, "Tema de color: Aurora");
    await click(app, ".nav-theme-button");
    await checkScreen(app, "the theme list", {
      mustShow: ["Lumivale Aero", "OLED"],
    });
    await click(app, ".nav-theme-button");

    await click(app, 'button[aria-label="Gestionar proyectos"]');
    await dialogShown(app);
    await checkScreen(app, "the projects dialog", { mustShow: ["Color:"] });
    await pressEscape(app);
    await click(app, 'button[aria-label="Gestionar presets"]');
    await dialogShown(app);
    await checkScreen(app, "the presets dialog");
    await pressEscape(app);

    await click(app, 'nav button[title="Tareas"]');
    await checkScreen(app, "the tasks tab", {
      mustShow: ["Escribir informe", "% de la estimación"],
    });

    await click(app, 'nav button[title="Calendario"]');
    await checkScreen(app, "the calendar's month", {
      mustShow: ["Menos", "Más", "Meta diaria: 4.0h"],
    });
    await click(app, 'button[aria-current="date"]');
    await dialogShown(app);
    await checkScreen(app, "the day's detail", {
      mustShow: ["Escribir informe"],
    });
    await pressEscape(app);
    await clickText(app, "Añadir sesión");
    await dialogShown(app);
    await checkScreen(app, "the session form");
    await pressEscape(app);
    await clickText(app, "Semana");
    await checkScreen(app, "the calendar's week");

    await click(app, 'nav button[title="Estadísticas"]');
    await checkScreen(app, "the statistics tab", {
      mustShow: [
        "Récord histórico:",
        "Promedio:",
        "Progreso de hoy:",
        "Progreso semanal:",
      ],
    });

    await click(app, 'nav button[title="Ajustes"]');
    const sections = await app.script(
      "main",
      "return [...document.querySelectorAll('[role=tab]')].map((tab) => tab.textContent.trim())",
    );
    assert.equal(sections.length, 7, JSON.stringify(sections));
    for (const section of sections) {
      await clickText(app, section, "tab");
      await checkScreen(app, `the settings section "${section}"`);
    }

    // A paused phase: the reset asks first, and the clocks stand still
    // while the focus mode and the mini window are read.
    await click(app, 'nav button[title="Temporizador"]');
    await click(app, 'button[aria-label="Iniciar"]');
    await click(app, 'button[aria-label="Pausar"]');
    await click(app, 'button[aria-label="Reiniciar temporizador"]');
    await dialogShown(app);
    await checkScreen(app, "the reset question");
    await pressEscape(app);

    await click(app, 'button[aria-label="Modo foco"]');
    await checkScreen(app, "the focus mode", {
      mustShow: ["Enfoque", "Esc para salir"],
    });
    await app.inWindow("main", (driver) =>
      driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform(),
    );
    await until("the focus mode to end", async () =>
      (await app.script("main", shownTextsScript)).every(
        (text) => !text.startsWith("Esc para salir"),
      ),
    );

    await click(app, 'header.titlebar-drag button[title="Modo Mini Flotante"]');
    const environment = desktopEnvironment(app.work);
    await until(
      "the mini window to show",
      () => visibleWindows(environment, "^Quillmet Mini$").length === 1,
    );
    await checkScreen(app, "the mini window", {
      label: "mini",
      mustShow: ["Deep Work"],
    });
  } finally {
    await app.stop();
  }
});

test("a screen reader finds every text of the offer to recover a timer", async () => {
  const now = Date.now();
  const pausedTimer = {
    type: "pomodoro",
    status: "paused",
    startedTimestamp: null,
    accumulatedElapsedSec: 600,
    targetDurationSec: 1500,
    projectId: deepWorkProject.id,
    distractions: [],
    blockerWarnings: 0,
    presetId: "preset-classic",
    currentCycle: 1,
    note: "Repaso del capítulo",
    lastHeartbeat: now - 60_000,
  };
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(storedDocumentWith({ activeTimer: pausedTimer })),
  });
  try {
    await waitForPageReady(app);
    await dialogShown(app);
    await checkScreen(app, "the recovery offer", {
      mustShow: ["Proyecto:", "Deep Work", "Repaso del capítulo"],
    });
  } finally {
    await app.stop();
  }
});
