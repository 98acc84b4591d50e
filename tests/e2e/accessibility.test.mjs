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
import { join } from "node:path";
import {
  accessibleNodes,
  focusedObject,
  listenToBus,
  liveRegionText,
  screenAsRead,
  shownTextsScript,
} from "./support/accessibility.mjs";
import {
  dataFiles,
  deepWorkProject,
  pausedPomodoro,
  storedDocumentWith,
  visibleWindows,
  desktopEnvironment,
} from "./support/desktopTools.mjs";
import { startQuillmet, waitForPageReady } from "./support/quillmet.mjs";
import { sleep, until } from "./support/waiting.mjs";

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
    await click(app, '[data-timer-main-control][aria-pressed="false"]');
    await click(app, '[data-timer-main-control][aria-pressed="true"]');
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

// The name of the timer's start and pause button, in both windows: it
// stays, and its pressed state says whether the timer runs.
const timerToggle = "Iniciar / Pausar temporizador";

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

/**
 * Waits until the bus shows the focus on an object of `role` named `name`,
 * in the main window or the one whose title matches `title`.
 */
async function focusedOn(app, role, name, after, title = mainTitle) {
  let seen = null;
  try {
    return await until(
      `the focus on the ${role} "${name}" after ${after}`,
      async () => {
        seen = focusedObject(await accessibleNodes(app, title));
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

// The bus listener of each running program, started by `listen`.
const buses = new WeakMap();

/** Starts listening to what `app` tells a screen reader over the bus. */
async function listen(app) {
  const bus = await listenToBus(app);
  buses.set(app, { bus, next: 0, nextNotification: 0 });
  return bus;
}

/** Ends the listener of `app`, when there is one. */
async function stopListening(app) {
  await buses.get(app)?.bus.stop();
  buses.delete(app);
}

/**
 * Waits until the bus tells a message that matches `expected` (a text, a
 * pattern or a test of the text) both ways a screen reader may hear it:
 * added to a live region of the page, and as the window's notification
 * appearing (the one some screen readers present). Each is looked for among
 * those told since the last one awaited so: a message is heard only from
 * the events that tell it, never from the tree read afterwards. `window` is
 * the title of the window that must tell it.
 */
async function liveRegionSays(app, expected, after, window = null) {
  const listening = buses.get(app);
  if (!listening) throw new Error("liveRegionSays needs listen(app) first");
  const matches = (text) =>
    typeof expected === "string"
      ? text === expected
      : typeof expected === "function"
        ? expected(text)
        : expected.test(text);
  const inWindow = (event) =>
    window === null || new RegExp(`^(?:${window})$`).test(event.window);
  const ways = [
    {
      cursor: "next",
      told: (event) =>
        event.type === "object:children-changed:add" &&
        event.role === "status bar" &&
        inWindow(event),
      text: (event) => event.any.trim(),
    },
    {
      cursor: "nextNotification",
      told: (event) =>
        event.type === "object:state-changed:showing" &&
        event.role === "notification" &&
        event.detail1 === 1 &&
        inWindow(event),
      text: (event) => event.name,
    },
  ];
  const found = ways.map(() => null);
  try {
    return await until(
      `the live region and the notification to say ${expected} after ${after}`,
      () => {
        const { events } = listening.bus;
        ways.forEach((way, index) => {
          if (found[index] !== null) return;
          for (let at = listening[way.cursor]; at < events.length; at += 1) {
            if (way.told(events[at]) && matches(way.text(events[at]))) {
              listening[way.cursor] = at + 1;
              found[index] = way.text(events[at]);
              return;
            }
          }
        });
        return found.every((text) => text !== null) ? found[0] : null;
      },
      20_000,
    );
  } catch (error) {
    const heard = ways.map((way) =>
      listening.bus.events
        .slice(listening[way.cursor])
        .filter(way.told)
        .map(way.text),
    );
    throw new Error(
      `${error.message}; the live region said ${JSON.stringify(heard[0])}, ` +
        `the notification ${JSON.stringify(heard[1])}`,
    );
  }
}

/** Where the events told from now on begin, for `pressedState`. */
const busMark = (app) => buses.get(app).bus.events.length;

/**
 * Waits until the bus tells, after `mark`, that the button named `name`
 * is pressed (or no longer).
 */
async function pressedState(app, name, pressed, after, mark) {
  const { bus } = buses.get(app);
  await until(
    `the bus to tell "${name}" ${pressed ? "pressed" : "not pressed"} after ${after}`,
    () =>
      bus.events
        .slice(mark)
        .some(
          (event) =>
            event.type === "object:state-changed:pressed" &&
            event.name === name &&
            event.detail1 === (pressed ? 1 : 0),
        ),
  );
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
    await listen(app);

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
        "return document.querySelector('[data-timer-main-control]').getAttribute('aria-pressed')",
      ),
      "false",
      "Space on the button started the timer",
    );
    await clickText(app, "Pomodoro");

    // [keys, role and name of the focused object after them, whether the
    // bus tells it pressed or not (null: nothing to tell), the live
    // region's text heard from the bus]
    const steps = [
      ["space", "toggle button", timerToggle, true, "Enfoque iniciado."],
      ["space", "toggle button", timerToggle, false, "Enfoque en pausa."],
      ["space", "toggle button", timerToggle, true, "Enfoque reanudado."],
      [
        "ctrl+n",
        "toggle button",
        timerToggle,
        false,
        "Enfoque terminado. Siguiente: descanso corto.",
      ],
      ["ctrl+2", "push button", "Anterior (Flecha izquierda)", null, null],
      [
        "Right",
        "push button",
        "Anterior (Flecha izquierda)",
        null,
        /^\p{Lu}\p{Ll}+ \d{4}$/u,
      ],
      // Back on the timer, on the start: Space on the current mode would end the phase.
      ["ctrl+1", "toggle button", timerToggle, null, null],
    ];
    await focusFirst(app, "[data-timer-main-control]");
    // The button's object on the bus from here on, as for a screen reader.
    await focusedOn(app, "toggle button", timerToggle, "the first focus");
    for (const [key, role, name, pressed, told] of steps) {
      const mark = busMark(app);
      press(app, key);
      await focusedOn(app, role, name, key);
      if (pressed !== null) await pressedState(app, name, pressed, key, mark);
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
    // The button's new words are not told by the bus: the change is.
    await liveRegionSays(app, "Interfaz oculta.", "Ocultar todo");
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
    await liveRegionSays(app, "Interfaz visible.", "Mostrar interfaz");
    press(app, "Escape");
    await focusedOn(app, "toggle button", timerToggle, "Escape");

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
    await stopListening(app);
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
    await focusedOn(
      app,
      "toggle button",
      timerToggle,
      "Reanudar sesión en curso",
    );
  } finally {
    await app.stop();
  }
});

/** Focuses the button whose whole text is `text`, scrolled into view. */
async function focusButton(app, text) {
  await until(`the focus on the button "${text}"`, () =>
    app.script(
      "main",
      `const button = [...document.querySelectorAll("button")].find(
         (candidate) => candidate.textContent.trim() === arguments[0]);
       button?.scrollIntoView({ block: "center" });
       button?.focus();
       return button !== undefined && document.activeElement === button;`,
      text,
    ),
  );
}

/** The texts of the alerts a screen reader finds in the tree. */
function alertTexts(nodes) {
  const texts = [];
  nodes.forEach((node, at) => {
    if (node.role !== "notification") return;
    let text = "";
    for (let next = at; next < nodes.length; next += 1) {
      if (next > at && nodes[next].depth <= node.depth) break;
      text += ` ${(nodes[next].text ?? "").replaceAll("\ufffc", " ")}`;
    }
    texts.push(text.replace(/\s+/g, " ").trim());
  });
  return texts.filter(Boolean);
}

/**
 * Answers the host's file dialog whose title matches `title`: a path typed
 * and confirmed, or Escape for none. A person reads the dialog first, for
 * longer than the page waits for a busy control to come back (1.5 s).
 */
async function answerFileDialog(app, title, path) {
  const environment = desktopEnvironment(app.work);
  const [dialog] = await until(`the dialog ${title}`, () => {
    const found = visibleWindows(environment, title);
    return found.length > 0 ? found : null;
  });
  xdotool(app, "windowactivate", "--sync", dialog);
  await sleep(2_000);
  if (path === null) {
    press(app, "Escape");
  } else {
    press(app, "ctrl+l");
    press(app, "ctrl+a");
    xdotool(app, "type", "--delay", "20", path);
    // Return once the location field holds the whole path, read where a
    // screen reader reads it.
    await until("the path in the dialog's location field", async () =>
      (await accessibleNodes(app, title)).some((node) => node.text === path),
    );
    press(app, "Return");
  }
  await until(
    `the dialog ${title} to close`,
    () => visibleWindows(environment, title).length === 0,
  );
}

test("the host's file dialogs, the shortcut's refusal, a reload and the mini window leave the focus where it belongs", async () => {
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(documentWithTasks()),
  });
  try {
    await waitForPageReady(app);
    await activateMain(app);
    await click(app, 'nav button[title="Ajustes"]');
    await clickText(app, "Datos & Respaldo", "tab");

    // The focus is back on the button that opened the dialog, whether the
    // dialog was closed or answered.
    const copy = join(app.work, "copia.json");
    const exportDialog = "^Exportar datos de Quillmet \\(JSON\\)$";
    const importDialog = "^Importar datos a Quillmet \\(Modo Fusi.+n\\)$";
    const importButton = "Seleccionar archivo para importar (JSON / CSV)";
    // [button, its dialog, the path typed there (null: Escape)]
    const dialogs = [
      ["Exportar JSON", exportDialog, null],
      ["Exportar JSON", exportDialog, copy],
      [importButton, importDialog, null],
    ];
    for (const [button, dialog, path] of dialogs) {
      await focusButton(app, button);
      press(app, "Return");
      await answerFileDialog(app, dialog, path);
      await focusedOn(app, "push button", button, `the dialog ${dialog}`);
    }

    // The shortcut that cannot be had: the switch goes back off, keeps the
    // focus and the error is an alert.
    await clickText(app, "Atajos de Teclado", "tab");
    await focusFirst(app, 'input[placeholder="CommandOrControl+Alt+Space"]');
    press(app, "ctrl+a");
    xdotool(app, "type", "--delay", "20", "Ctrl+Foo+Bar");
    await until("the shortcut typed in its field", async () =>
      (await accessibleNodes(app, mainTitle)).some(
        (node) => node.role === "entry" && node.text === "Ctrl+Foo+Bar",
      ),
    );
    await until("the switch to take the focus", () =>
      app.script(
        "main",
        `const box = [...document.querySelectorAll("input[type=checkbox]")].find(
           (candidate) => candidate.labels[0]?.textContent.startsWith("Activar atajo en segundo plano"));
         box?.focus();
         return box !== undefined && document.activeElement === box;`,
      ),
    );
    press(app, "space");
    let alerts = [];
    let notice = null;
    try {
      await until("the refusal as an alert", async () => {
        const nodes = await accessibleNodes(app, mainTitle);
        alerts = alertTexts(nodes);
        notice = liveRegionText(nodes);
        return alerts.length > 0;
      });
    } catch (error) {
      throw new Error(
        `${error.message}; the notice said ${JSON.stringify(notice)}`,
      );
    }
    await focusedOn(
      app,
      "check box",
      "Activar atajo en segundo plano",
      "the refusal",
    );
    assert.equal(
      await app.script(
        "main",
        "return document.activeElement.type === 'checkbox' && document.activeElement.checked",
      ),
      false,
      JSON.stringify(alerts),
    );

    // An import reloads the page 1.5 s after its notice; the focus goes to
    // the timer's start on the page that comes back (its timer tab).
    await clickText(app, "Datos & Respaldo", "tab");
    await focusButton(app, importButton);
    press(app, "Return");
    await answerFileDialog(app, importDialog, copy);
    await focusedOn(app, "toggle button", timerToggle, "the reload");

    // The mini window takes the focus on its first control, and Tab goes
    // round its named controls.
    press(app, "ctrl+m");
    const miniTitle = "Quillmet Mini";
    const miniControls = [
      "Minimizar Quillmet",
      "Restaurar Quillmet",
      "Cerrar modo mini y volver a Quillmet",
      timerToggle,
      "Saltar fase",
      "Minimizar Quillmet",
    ];
    await focusedOn(app, "push button", miniControls[0], "ctrl+m", miniTitle);
    for (const name of miniControls.slice(1)) {
      press(app, "Tab");
      const role = name === timerToggle ? "toggle button" : "push button";
      await focusedOn(app, role, name, "Tab", miniTitle);
    }

    // Space on its start button starts the timer: the button says it is
    // pressed, and the mini window tells the step in a region of its own
    // (the main window is hidden).
    await listen(app);
    for (let tab = 0; tab < 3; tab += 1) press(app, "Tab");
    await focusedOn(app, "toggle button", timerToggle, "Tab", miniTitle);
    const mark = busMark(app);
    press(app, "space");
    await pressedState(
      app,
      timerToggle,
      true,
      "space in the mini window",
      mark,
    );
    await liveRegionSays(app, "Enfoque iniciado.", "space", miniTitle);
  } finally {
    await stopListening(app);
    await app.stop();
  }
});

/**
 * Tab and Shift+Tab never leave the open dialog: each press lands on a
 * control inside it, Tab comes round to the first control and Shift+Tab
 * from there goes to the last. The screen reader's tree shows the dialog
 * as modal.
 */
async function tabStaysInside(app, dialogName) {
  const nodes = await accessibleNodes(app, mainTitle);
  const dialog = nodes.find((node) => node.role === "dialog");
  assert.ok(dialog?.modal, `${dialogName}: ${JSON.stringify(dialog)}`);
  const where = () =>
    app.script(
      "main",
      `const dialog = document.querySelector('[aria-modal="true"]');
       const active = document.activeElement;
       const controls = [...dialog.querySelectorAll(arguments[0])].filter(
         (control) => control.checkVisibility());
       return {
         inside: dialog.contains(active) && active !== dialog,
         first: active === controls[0],
         last: active === controls[controls.length - 1],
         count: controls.length,
       };`,
      'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])',
    );
  await until(`the focus in ${dialogName}`, async () => (await where()).inside);
  // Tab from where the dialog put the focus until it comes back there,
  // round past the last control to the first.
  await app.script("main", "document.activeElement.dataset.tabStart = ''");
  // A key's release comes after its press has moved the focus.
  await app.script(
    "main",
    `if (window.tabsReleased === undefined)
       window.addEventListener("keyup", (event) => {
         if (event.key === "Tab") window.tabsReleased += 1;
       }, true);
     window.tabsReleased = 0;`,
  );
  const { count } = await where();
  let cameRound = false;
  // A date or time field takes several Tab stops, one per part.
  for (let presses = 1; ; presses += 1) {
    assert.ok(presses <= count * 4, `${dialogName}: Tab never came back`);
    press(app, "Tab");
    await until(
      `a Tab in ${dialogName}`,
      async () =>
        (await app.script("main", "return window.tabsReleased")) === presses,
    );
    const now = await where();
    assert.ok(now.inside, `${dialogName}: Tab ${presses} left the dialog`);
    cameRound ||= now.first;
    if (
      await app.script(
        "main",
        "return 'tabStart' in document.activeElement.dataset",
      )
    )
      break;
  }
  await app.script("main", "delete document.activeElement.dataset.tabStart");
  assert.ok(
    cameRound,
    `${dialogName}: Tab did not come round to the first control`,
  );
  await app.script(
    "main",
    `const dialog = document.querySelector('[aria-modal="true"]');
     [...dialog.querySelectorAll(arguments[0])].find((control) => control.checkVisibility()).focus();`,
    'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])',
  );
  press(app, "shift+Tab");
  await until(`Shift+Tab from the first control of ${dialogName}`, async () => {
    const now = await where();
    assert.ok(now.inside, `${dialogName}: Shift+Tab left the dialog`);
    return now.last;
  });
}

test("the dialogs in the views keep Tab inside, a deletion in the day hands the focus on, and a reset is not an end", async () => {
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(documentWithHistory()),
  });
  try {
    await waitForPageReady(app);
    await activateMain(app);
    await listen(app);
    const environment = desktopEnvironment(app.work);

    await click(app, 'button[aria-label="Gestionar proyectos"]');
    await tabStaysInside(app, "the projects dialog");
    press(app, "Escape");
    await click(app, 'button[aria-label="Gestionar presets"]');
    await tabStaysInside(app, "the presets dialog");
    press(app, "Escape");

    await click(app, 'nav button[title="Calendario"]');
    await clickText(app, "Añadir sesión");
    await tabStaysInside(app, "the session form");
    press(app, "Escape");
    await click(app, 'button[aria-current="date"]');
    await tabStaysInside(app, "the day's detail");

    // "Sí" deletes the first session; the focus goes to the row that took
    // its place, and the deletion is told inside the dialog.
    const second = await app.script(
      "main",
      "return document.querySelectorAll('[role=dialog] li[aria-label]')[1].getAttribute('aria-label')",
    );
    await focusFirst(app, '[role=dialog] li button[title="Eliminar sesión"]');
    press(app, "space");
    await until(
      "the question to show",
      () => visibleWindows(environment, "^Quillmet$").length === 2,
    );
    await until(
      "the question to take the keyboard",
      () =>
        visibleWindows(environment, "^Quillmet$").includes(
          xdotool(app, "getactivewindow").trim(),
        ) &&
        xdotool(app, "getactivewindow").trim() !==
          visibleWindows(environment, "^Quillmet$")[0],
    );
    press(app, "Tab");
    press(app, "Return");
    await liveRegionSays(app, "Sesión eliminada.", "Sí");
    await focusedOn(app, "list item", second, "Sí");
    press(app, "Escape");

    // A reset is told as such, a stopwatch's stop as its end.
    await click(app, 'nav button[title="Temporizador"]');
    await focusFirst(app, "[data-timer-main-control]");
    const steps = [
      ["space", "toggle button", timerToggle, "Enfoque iniciado."],
      ["Escape", "push button", "Continuar sesión", null],
      ["Tab", "push button", "Reiniciar", null],
      ["Return", "toggle button", timerToggle, "Temporizador reiniciado."],
    ];
    for (const [key, role, name, told] of steps) {
      press(app, key);
      await focusedOn(app, role, name, key);
      if (told !== null) await liveRegionSays(app, told, key);
      // The question is described by what it keeps or throws away.
      if (name === "Continuar sesión") {
        const nodes = await accessibleNodes(app, mainTitle);
        const question = nodes.find((node) => node.role === "dialog");
        assert.match(
          question?.description ?? "",
          /^La sesión actual se detendrá\. \S/,
          JSON.stringify(question),
        );
      }
    }
    await focusButton(app, "Cronómetro");
    press(app, "space");
    await focusFirst(app, "[data-timer-main-control]");
    press(app, "space");
    await liveRegionSays(app, "Cronómetro iniciado.", "space");
    press(app, "ctrl+n");
    await liveRegionSays(app, "Cronómetro detenido.", "ctrl+n");
  } finally {
    await stopListening(app);
    await app.stop();
  }
});
