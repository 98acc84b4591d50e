// What a screen reader reaches. The program runs on a desktop with the
// accessibility bus that screen readers use, and each of its screens (the
// tabs, every settings section, the dialogs, the focus mode and the mini
// window) is read back over that bus: every text the page shows must be in
// the window's accessibility tree, and every control must have a name.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { execFileSync } from "node:child_process";
import { renameSync, writeFileSync } from "node:fs";
import {
  accessibleNodes,
  focusedObject,
  liveRegionText,
  screenAsRead,
  shownTextsScript,
} from "./support/accessibility.mjs";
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
    // The settings view is loaded when it is first asked for.
    const sections = await until("the settings' sections", async () => {
      const found = await app.script(
        "main",
        "return [...document.querySelectorAll('[role=tab]')].map((tab) => tab.textContent.trim())",
      );
      return found.length > 0 ? found : null;
    });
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

/** A pomodoro paused ten minutes in, its last heartbeat a minute ago: the
 * recovery offer's timer. */
function pausedPomodoro(now, fields = {}) {
  return {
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
    lastHeartbeat: now - 60_000,
    ...fields,
  };
}

test("a screen reader finds every text of the offer to recover a timer", async () => {
  const now = Date.now();
  const pausedTimer = pausedPomodoro(now, { note: "Repaso del capítulo" });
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

// Keys as a keyboard gives them: real key events from the X server to the
// window that has the focus, not events made up in the page. The page's
// answer is read where a screen reader reads it, on the accessibility bus.

const mainTitle = "(?!Quillmet Mini$).+";

function xdotool(app, ...args) {
  return execFileSync("xdotool", args, {
    env: desktopEnvironment(app.work),
    encoding: "utf8",
  });
}

/** Puts the desktop's focus on the main window, as a click on it would. */
async function activateMain(app) {
  await until("the main window to take the focus", () => {
    const ids = visibleWindows(desktopEnvironment(app.work), "^Quillmet$");
    if (ids.length === 0) return false;
    xdotool(app, "windowactivate", "--sync", ids[0]);
    return xdotool(app, "getactivewindow").trim() === ids[0];
  });
}

/** Presses one key or chord ("space", "ctrl+2", "alt+Down") on the keyboard. */
function press(app, key) {
  xdotool(app, "key", "--clearmodifiers", key);
}

/** Waits until the bus shows the focus on an object of `role` named `name`. */
async function focusedOn(app, role, name, after) {
  let seen = null;
  try {
    return await until(
      `the focus on the ${role} "${name}" after ${after}`,
      async () => {
        seen = focusedObject(await accessibleNodes(app, mainTitle));
        return seen?.role === role && seen.name === name ? seen : null;
      },
      20_000,
    );
  } catch (error) {
    throw new Error(
      `${error.message}; the focus was on ${JSON.stringify(seen)}`,
    );
  }
}

/** Waits until the live region reads `expected` (a text, a pattern or a test of the text). */
async function liveRegionSays(app, expected, after) {
  let seen = null;
  const matches = (text) =>
    typeof expected === "string"
      ? text === expected
      : typeof expected === "function"
        ? expected(text ?? "")
        : expected.test(text ?? "");
  try {
    return await until(
      `the live region to say ${expected} after ${after}`,
      async () => {
        seen = liveRegionText(await accessibleNodes(app, mainTitle));
        return matches(seen) ? seen : null;
      },
      20_000,
    );
  } catch (error) {
    throw new Error(`${error.message}; it said ${JSON.stringify(seen)}`);
  }
}

/** Gives the keyboard focus to the element at `selector`, the starting point of a key sequence. */
async function focusFirst(app, selector) {
  await until(`the focus on ${selector}`, () =>
    app.script(
      "main",
      `const element = document.querySelector(arguments[0]);
       if (!element) return false;
       element.focus();
       return document.activeElement === element;`,
      selector,
    ),
  );
}

function documentWithTasks() {
  const task = (id, title, order) => ({
    id,
    title,
    projectId: deepWorkProject.id,
    status: "pendiente",
    createdAt: "2026-01-01T00:00:00.000Z",
    completedAt: null,
    order,
  });
  return storedDocumentWith({
    tasks: [
      task("task-report", "Escribir informe", 0),
      task("task-notes", "Revisar notas", 1),
      task("task-talk", "Preparar charla", 2),
    ],
  });
}

test("keys press what has the focus, the focus is never lost, and each change is told", async () => {
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(documentWithTasks()),
  });
  try {
    await waitForPageReady(app);
    await activateMain(app);

    // Space on a focused button presses it: the countdown's set-up shows
    // and the timer does not start.
    await until("the focus on the button Cuenta Atrás", () =>
      app.script(
        "main",
        `const button = [...document.querySelectorAll("main button")].find(
           (candidate) => candidate.textContent.trim() === "Cuenta Atrás");
         button?.focus();
         return button !== undefined && document.activeElement === button;`,
      ),
    );
    press(app, "space");
    await until("the countdown's set-up", async () =>
      (await app.script("main", shownTextsScript)).includes(
        "Duración objetivo:",
      ),
    );
    assert.equal(
      await app.script(
        "main",
        "return document.querySelector('[data-timer-main-control]').getAttribute('aria-label')",
      ),
      "Iniciar",
      "Space on the button started the timer",
    );
    await clickText(app, "Pomodoro");

    // [keys, role and name of the focused object after them, the live region's text]
    const steps = [
      ["space", "push button", "Pausar", "Enfoque iniciado."],
      ["space", "push button", "Reanudar", "Enfoque en pausa."],
      ["space", "push button", "Pausar", "Enfoque reanudado."],
      [
        "ctrl+n",
        "push button",
        "Iniciar",
        "Enfoque terminado. Siguiente: descanso corto.",
      ],
      ["ctrl+2", "push button", "Anterior (Flecha izquierda)", null],
      [
        "Right",
        "push button",
        "Anterior (Flecha izquierda)",
        /^\p{Lu}\p{Ll}+ \d{4}$/u,
      ],
      ["ctrl+1", "toggle button", "Pomodoro", null],
    ];
    await focusFirst(app, "[data-timer-main-control]");
    for (const [key, role, name, told] of steps) {
      press(app, key);
      await focusedOn(app, role, name, key);
      if (told !== null) await liveRegionSays(app, told, key);
    }

    // The focus mode: F11 puts the focus on its first control; with
    // everything hidden the view holds it, a key brings the controls back
    // with the focus on the first, and Escape gives it back where it was.
    await focusFirst(app, "[data-timer-main-control]");
    press(app, "F11");
    await focusedOn(app, "push button", "Ocultar todo", "F11");
    press(app, "Return");
    await focusedOn(app, "push button", "Mostrar interfaz", "Ocultar todo");
    await until(
      "the controls to hide",
      async () =>
        (await app.script(
          "main",
          "return document.querySelectorAll('main button').length",
        )) === 0,
    );
    const hidden = focusedObject(await accessibleNodes(app, mainTitle));
    assert.equal(hidden?.name, "Modo foco", JSON.stringify(hidden));
    press(app, "a");
    await focusedOn(app, "push button", "Mostrar interfaz", "a key");
    press(app, "Return");
    await focusedOn(app, "push button", "Ocultar todo", "Mostrar interfaz");
    press(app, "Escape");
    await focusedOn(app, "push button", "Iniciar", "Escape");

    // The tasks move by keys, the move is told, and the order is the one
    // a drag gives.
    await click(app, 'nav button[title="Tareas"]');
    await focusFirst(app, '[data-task-id="task-report"]');
    press(app, "alt+Down");
    await liveRegionSays(
      app,
      "Tarea «Escribir informe» movida a la posición 2 de 3.",
      "alt+Down",
    );
    await focusedOn(app, "list item", "Escribir informe", "alt+Down");
    await until("the new order on disk", () => {
      const tasks = app.readStoredDocument()?.tasks ?? [];
      const order = Object.fromEntries(
        tasks.map((task) => [task.id, task.order]),
      );
      return (
        order["task-notes"] === 0 &&
        order["task-report"] === 1 &&
        order["task-talk"] === 2
      );
    });

    // "Sí" in the host's question deletes the task, and the focus goes to
    // its neighbour in the list, not nowhere.
    await focusFirst(
      app,
      '[data-task-id="task-talk"] button[aria-label="Eliminar tarea"]',
    );
    const environment = desktopEnvironment(app.work);
    const mainId = visibleWindows(environment, "^Quillmet$")[0];
    press(app, "space");
    await until("the question to show and take the keyboard", () => {
      const ids = visibleWindows(environment, "^Quillmet$");
      const active = xdotool(app, "getactivewindow").trim();
      return ids.length === 2 && active !== mainId && ids.includes(active);
    });
    press(app, "Tab");
    press(app, "Return");
    await until(
      "the question to close",
      () => visibleWindows(environment, "^Quillmet$").length === 1,
    );
    await liveRegionSays(app, "Tarea eliminada: Preparar charla.", "Sí");
    await focusedOn(app, "list item", "Escribir informe", "Sí");

    // A save that fails is told: the data folder is gone, a file stands
    // where it was.
    renameSync(app.dataFolder, `${app.dataFolder}-moved`);
    writeFileSync(app.dataFolder, "");
    press(app, "alt+Up");
    const failure = await liveRegionSays(
      app,
      (text) => text !== "" && !text.startsWith("Tarea «"),
      "a move whose save fails",
    );
    assert.match(failure, /\(os error \d+\)|No se pud/, failure);
  } finally {
    await app.stop();
  }
});

test("the offer to recover a timer takes the focus, keeps Tab inside and gives the focus on", async () => {
  const now = Date.now();
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(
      storedDocumentWith({
        activeTimer: pausedPomodoro(now),
      }),
    ),
  });
  try {
    await waitForPageReady(app);
    await activateMain(app);
    await focusedOn(
      app,
      "push button",
      "Reanudar sesión en curso",
      "the offer opened",
    );
    const cycle = [
      ["Tab", "Guardar en historial y reiniciar"],
      ["Tab", "Descartar datos previos"],
      ["Tab", "Reanudar sesión en curso"],
      ["shift+Tab", "Descartar datos previos"],
    ];
    for (const [key, name] of cycle) {
      press(app, key);
      await focusedOn(app, "push button", name, key);
    }
    press(app, "shift+Tab");
    press(app, "shift+Tab");
    await focusedOn(
      app,
      "push button",
      "Reanudar sesión en curso",
      "shift+Tab twice",
    );
    press(app, "Return");
    await focusedOn(app, "push button", "Reanudar", "Reanudar sesión en curso");
  } finally {
    await app.stop();
  }
});
