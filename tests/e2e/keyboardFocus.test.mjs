// The keyboard's focus as a screen reader hears it, from real key presses:
// where it lands after the keys that take the control holding it away,
// Shift+Tab going round, the control named again when the window comes
// back from a question or a list's popup, lists that act only on a choice,
// the month's days as one Tab stop, and the way back into the rating.
import assert from "node:assert/strict";
import { test } from "node:test";
import { focusesHeard, listenToBus } from "./support/accessibility.mjs";
import {
  dataFiles,
  deepWorkProject,
  pausedPomodoro,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import {
  activateMain,
  activeWindow,
  inFullscreen,
  press,
  quillmetWindows,
} from "./support/keyPresses.mjs";
import { startQuillmet, waitForPageReady } from "./support/quillmet.mjs";
import { sleep, until } from "./support/waiting.mjs";

const reading = {
  id: "proj-reading",
  name: "Lectura",
  color: "#10B981",
  isArchived: false,
  createdAt: "2026-01-01T00:00:00.000Z",
};

/** What has the page's focus: the timer's start, a day of the month, or a control's tag and name. */
const focusedScript = `
  const active = document.activeElement;
  if (!active || active === document.body) return "nothing";
  if (active.hasAttribute("data-timer-main-control")) return "the timer's start";
  if (active.dataset.day) return "day " + active.dataset.day;
  return active.tagName.toLowerCase() + " " +
    (active.getAttribute("aria-label") ?? active.textContent.trim());`;

const focused = (app) => app.script("main", focusedScript);

/** Whether a phase is under way (its reset is offered) and whether it runs (the pause icon shows). */
const phaseScript = `
  const reset = document.querySelector(".timer-reset-control");
  const main = document.querySelector("[data-timer-main-control]");
  if (!reset || !main) return null;
  if (reset.disabled) return "idle";
  return main.querySelector(".lucide-pause") ? "running" : "paused";`;

async function phaseIs(app, expected, after) {
  let seen = null;
  try {
    await until(`the phase ${expected} after ${after}`, async () => {
      seen = await app.script("main", phaseScript);
      return seen === expected;
    });
  } catch (error) {
    throw new Error(`${error.message}; it was ${seen}`);
  }
}

/**
 * Waits until the page's focus is on `where` and the last object the bus
 * heard take the focus since `mark` is `heard` ("role: name", or a pattern
 * of it); answers all that the bus heard take it since.
 */
async function focusLands(app, bus, mark, where, after, heard) {
  let seen = null;
  const matches = (last) =>
    typeof heard === "string" ? last === heard : heard.test(last ?? "");
  try {
    await until(
      `the focus on ${where} after ${after}, heard on the bus`,
      async () => {
        seen = await focused(app);
        return seen === where && matches(focusesHeard(bus.since(mark)).at(-1));
      },
    );
  } catch (error) {
    throw new Error(
      `${error.message}; it was on ${seen}, the bus heard ${JSON.stringify(focusesHeard(bus.since(mark)))}`,
    );
  }
  return focusesHeard(bus.since(mark));
}

/** The timer's start as the bus names it, by what a press will do. */
const timerStartHeard = /^toggle button: Iniciar \/ Pausar temporizador$/;

async function focusOn(app, selector) {
  await until(`the focus on ${selector}`, () =>
    app.script(
      "main",
      `const element = document.querySelector(arguments[0]);
       element?.focus();
       return element !== null && document.activeElement === element;`,
      selector,
    ),
  );
}

const shows = (app, selector) =>
  until(`the page to show ${selector}`, () =>
    app.script(
      "main",
      "return document.querySelector(arguments[0]) !== null",
      selector,
    ),
  );

async function startOnBus(files) {
  const app = await startQuillmet({ accessibility: true, files });
  try {
    await waitForPageReady(app);
    await activateMain(app);
    const bus = await listenToBus(app);
    return { app, bus };
  } catch (error) {
    await app.stop();
    throw error;
  }
}

test("Space after a view switch, the focus mode and a reset pauses or starts the phase, never ends it", async (t) => {
  const { app, bus } = await startOnBus(dataFiles(storedDocumentWith({})));
  try {
    // Named so only while no phase runs: the title shows the clock then.
    const [mainId] = quillmetWindows(app);
    const firstMark = bus.mark();
    await focusOn(app, "[data-timer-main-control]");
    // Heard first as a screen reader hears it, before the start.
    await focusLands(
      app,
      bus,
      firstMark,
      "the timer's start",
      "its focus",
      timerStartHeard,
    );
    press(app, "space");
    await phaseIs(app, "running", "space");
    // The same button focused again: the bus does not describe it by the
    // tooltip it had before it started, which the engine never says changed.
    press(app, "Tab");
    await focusLands(
      app,
      bus,
      bus.mark(),
      "button Saltar a siguiente fase",
      "Tab",
      "push button: Saltar a siguiente fase",
    );
    const backMark = bus.mark();
    press(app, "shift+Tab");
    await focusLands(
      app,
      bus,
      backMark,
      "the timer's start",
      "Tab, Shift+Tab",
      timerStartHeard,
    );
    const { description } = bus
      .since(backMark)
      .findLast(
        (event) =>
          event.type === "object:state-changed:focused" && event.detail1 === 1,
      );
    assert.doesNotMatch(
      description,
      /Iniciar/,
      `the running timer's start described as "${description}"`,
    );

    // [keys, what shows once each has acted, and whether the window
    // manager must hold the window in full screen first]
    const sequences = [
      [
        ["ctrl+2", '[aria-current="date"]', false],
        ["ctrl+1", "[data-timer-main-control]", false],
      ],
      [
        ["F11", "button[title='Salir del modo foco (Esc)']", true],
        ["Escape", "[data-timer-main-control]", false],
      ],
    ];
    let expected = "paused";
    for (const sequence of sequences) {
      const mark = bus.mark();
      for (const [key, shown, fullscreen] of sequence) {
        press(app, key);
        await shows(app, shown);
        // The page follows the host's answer, a moment before the window
        // manager has made the window full screen.
        if (fullscreen)
          await until(
            "the window in full screen, with the keyboard in the focus mode",
            async () =>
              inFullscreen(app, mainId) &&
              activeWindow(app) === mainId &&
              (await app.script(
                "main",
                "return document.activeElement?.closest('main') !== null",
              )),
          );
      }
      const keys = sequence.map(([key]) => key).join(", ");
      const heard = await focusLands(
        app,
        bus,
        mark,
        "the timer's start",
        keys,
        timerStartHeard,
      );
      t.diagnostic(`${keys}: the bus heard ${JSON.stringify(heard)}`);
      press(app, "space");
      await phaseIs(app, expected, `${keys}, space`);
      expected = expected === "paused" ? "running" : "paused";
    }

    // The reset's question, answered by its confirming button.
    press(app, "Escape");
    await shows(app, '[role="dialog"]');
    press(app, "Tab");
    const mark = bus.mark();
    press(app, "Return");
    await phaseIs(app, "idle", "the reset");
    const heard = await focusLands(
      app,
      bus,
      mark,
      "the timer's start",
      "the reset",
      timerStartHeard,
    );
    t.diagnostic(`the reset: the bus heard ${JSON.stringify(heard)}`);
    press(app, "space");
    await phaseIs(app, "running", "the reset, space");

    const sessions = app.readStoredDocument()?.sessions ?? [];
    assert.deepEqual(sessions, [], "a phase was recorded as ended");
  } finally {
    await bus.stop();
    await app.stop();
  }
});

test("Shift+Tab goes round as Tab does, and the window's focus back from a question or a popup names the control again", async (t) => {
  const { app, bus } = await startOnBus(dataFiles(storedDocumentWith({})));
  try {
    const stops = `[...document.querySelectorAll("button, input, select, textarea, [tabindex]")]
      .filter((element) => element.tabIndex >= 0 && !element.disabled && element.getClientRects().length > 0)`;
    const [first, last] = await app.script(
      "main",
      `const stops = ${stops};
       stops[0].focus();
       const name = (element) => element.tagName.toLowerCase() + " " +
         (element.getAttribute("aria-label") ?? element.textContent.trim());
       return [name(stops[0]), name(stops[stops.length - 1])];`,
    );
    // [key, where the focus lands]: Shift with Tab gives the keyboard's
    // left tab, as a real keyboard's layout does.
    for (const [key, where] of [
      ["shift+ISO_Left_Tab", last],
      ["Tab", first],
    ]) {
      const mark = bus.mark();
      press(app, key);
      const name = where.slice(where.indexOf(" ") + 1);
      const heard = await focusLands(
        app,
        bus,
        mark,
        where,
        key,
        new RegExp(`^[a-z ]+: ${name}$`),
      );
      t.diagnostic(`${key}: the bus heard ${JSON.stringify(heard)}`);
    }

    // "No" to a question: the focus stays on the button that asked, and
    // the bus names it once the window is back.
    press(app, "ctrl+4");
    await until("the settings' data tab", () =>
      app.script(
        "main",
        `const tab = [...document.querySelectorAll('[role="tab"]')].find((one) => one.textContent.trim() === "Datos & Respaldo");
         tab?.click();
         return tab !== undefined;`,
      ),
    );
    await until("the button Vaciar sesiones", () =>
      app.script(
        "main",
        `const button = [...document.querySelectorAll("button")].find((one) => one.textContent.trim() === "Vaciar sesiones");
         button?.scrollIntoView({ block: "center" });
         button?.focus();
         return button !== undefined && document.activeElement === button;`,
      ),
    );
    const [mainId] = quillmetWindows(app);
    press(app, "Return");
    await until("the question to take the keyboard", () => {
      const ids = quillmetWindows(app);
      const active = activeWindow(app);
      return ids.length === 2 && active !== mainId && ids.includes(active);
    });
    // A person reads the question first, for longer than the page waits
    // for a busy control to come back (1.5 s).
    await sleep(2_000);
    const mark = bus.mark();
    press(app, "Escape");
    await until(
      "the question to close",
      () => quillmetWindows(app).length === 1,
    );
    let heard = await focusLands(
      app,
      bus,
      mark,
      "button Vaciar sesiones",
      "No",
      "push button: Vaciar sesiones",
    );
    t.diagnostic(`"No": the bus heard ${JSON.stringify(heard)}`);

    // A list's popup opened and closed.
    press(app, "ctrl+1");
    await focusOn(app, "main select");
    const openMark = bus.mark();
    press(app, "space");
    // The toolkit's popup holds the entries in a table of its own.
    await until("the list's popup to take the focus", () =>
      focusesHeard(bus.since(openMark)).some((heard) =>
        heard.startsWith("tree table:"),
      ),
    );
    t.diagnostic(
      `the popup opened: the bus heard ${JSON.stringify(focusesHeard(bus.since(openMark)))}`,
    );
    const popupMark = bus.mark();
    press(app, "Escape");
    await until(
      "the bus to name the list again",
      () =>
        focusesHeard(bus.since(popupMark)).at(-1) === "combo box: Proyecto:",
    );
    heard = focusesHeard(bus.since(popupMark));
    t.diagnostic(`the popup closed: the bus heard ${JSON.stringify(heard)}`);
  } finally {
    await bus.stop();
    await app.stop();
  }
});

/** What the page shows of the running phase: its project under the clock and its distractions. */
const phaseShownScript = `
  const distraction = [...document.querySelectorAll("button")].find((button) =>
    button.textContent.trim().startsWith("Me he distraído"));
  return {
    project: document.querySelector("main select")?.selectedOptions[0]?.text ?? null,
    shownProject: [...document.querySelectorAll("main span, main div")].some(
      (element) => element.children.length === 0 && element.textContent.trim() === arguments[0]),
    distractions: distraction ? distraction.textContent.replace(/\\D+/g, "") : null,
  };`;

test("the lists that act wait for Return, the month is one Tab stop moved through by keys, and F6 goes back into the rating", async (t) => {
  // A phase of 90 seconds that a skip ends and asks to rate.
  const activeTimer = pausedPomodoro(Date.now(), { accumulatedElapsedSec: 90 });
  const { app, bus } = await startOnBus(
    dataFiles(
      storedDocumentWith({
        projects: [deepWorkProject, reading],
        activeTimer,
      }),
    ),
  );
  try {
    // The recovered phase, going on.
    await until(
      "the focus on the offer to go on",
      async () => (await focused(app)) === "button Reanudar sesión en curso",
    );
    press(app, "Return");
    await phaseIs(app, "paused", "Reanudar sesión en curso");
    await focusOn(app, "[data-timer-main-control]");
    press(app, "space");
    await phaseIs(app, "running", "space");

    // The project list: Down shows the next project, Return makes it the phase's.
    const shown = () => app.script("main", phaseShownScript, reading.name);
    await focusOn(app, "main select");
    press(app, "Down");
    await until(
      "the list to show Lectura",
      async () => (await shown()).project === reading.name,
    );
    assert.equal(
      (await shown()).shownProject,
      false,
      "a bare Down changed the phase's project",
    );
    press(app, "Return");
    await until(
      "the phase's project to be Lectura",
      async () => (await shown()).shownProject,
    );

    // The category list: Down records nothing, Return records the category.
    await focusOn(
      app,
      'select[aria-label="Registrar distracción con categoría"]',
    );
    press(app, "Down");
    press(app, "Down");
    await until("the category list to show an entry", () =>
      app.script("main", "return document.activeElement.value !== ''"),
    );
    assert.equal(
      (await shown()).distractions,
      "0",
      "a bare Down recorded a distraction",
    );
    press(app, "Return");
    await until(
      "one distraction recorded",
      async () => (await shown()).distractions === "1",
    );

    // Its open list: the keys and the bus stop on the entries, never on a
    // group's header; Return records the entry and gives the list the focus back.
    const entries = [
      "Pensamientos",
      "Cansancio",
      "Ruido",
      "Móvil",
      "Personas",
      "Otra",
    ].map((entry) => `list item: ${entry}`);
    const lastHeard = (since) => focusesHeard(bus.since(since)).at(-1);
    const openMark = bus.mark();
    press(app, "space");
    for (const [index, entry] of entries.entries()) {
      if (index > 0) press(app, "Down");
      await until(
        `the bus to hear ${entry}`,
        () => lastHeard(openMark) === entry,
      );
    }
    const inList = focusesHeard(bus.since(openMark));
    assert.deepEqual(
      inList.slice(inList.indexOf(entries[0])),
      entries,
      "the open list stopped on something but its entries",
    );
    press(app, "Home");
    press(app, "Down");
    await until(
      "the bus to hear Cansancio again",
      () => lastHeard(openMark) === entries[1],
    );
    const chooseMark = bus.mark();
    press(app, "Return");
    await until(
      "a second distraction recorded",
      async () => (await shown()).distractions === "2",
    );
    await until(
      "the bus to name the list again",
      () =>
        lastHeard(chooseMark) ===
        "combo box: Registrar distracción con categoría",
    );

    // The month: one Tab stop, the arrows and PageDown move between the days.
    // (A list takes the keys typed in it, the view's keys too.)
    await focusOn(app, "[data-timer-main-control]");
    press(app, "ctrl+2");
    await shows(app, "[data-day]");
    const stops = await app.script(
      "main",
      `return [...document.querySelectorAll("[data-day]")].filter((day) => day.tabIndex === 0).map((day) => day.dataset.day)`,
    );
    assert.equal(stops.length, 1, JSON.stringify(stops));
    await focusOn(app, `[data-day="${stops[0]}"]`);
    const key = (date) =>
      `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
    const [year, month, day] = stops[0].split("-").map(Number);
    const lastOfNext = new Date(year, month + 1, 0).getDate();
    // [key, the day it moves to]
    const moves = [
      ["Right", new Date(year, month - 1, day + 1)],
      ["Left", new Date(year, month - 1, day)],
      ["Down", new Date(year, month - 1, day + 7)],
      ["Up", new Date(year, month - 1, day)],
      ["Next", new Date(year, month, Math.min(day, lastOfNext))],
    ];
    for (const [pressed, to] of moves) {
      const mark = bus.mark();
      press(app, pressed);
      const heard = await focusLands(
        app,
        bus,
        mark,
        `day ${key(to)}`,
        pressed,
        new RegExp(`^push button: \\p{L}+, ${to.getDate()} de `, "u"),
      );
      t.diagnostic(`${pressed}: the bus heard ${JSON.stringify(heard)}`);
    }

    // The project filter tells its chosen entry with its focus, the one
    // chosen now, not an earlier one.
    const filterHeard = async (after, chosen, chosenBefore) => {
      const mark = bus.mark();
      const filter = () =>
        bus
          .since(mark)
          .findLast(
            (event) =>
              event.type === "object:state-changed:focused" &&
              event.detail1 === 1 &&
              event.name === "Filtrar por proyecto",
          );
      await focusOn(app, '[data-day][tabindex="0"]');
      await focusOn(app, 'select[aria-label="Filtrar por proyecto"]');
      try {
        await until(`the filter heard with ${chosen} after ${after}`, () =>
          filter(),
        );
      } catch (error) {
        throw new Error(
          `${error.message}; the bus heard ${JSON.stringify(focusesHeard(bus.since(mark)))}`,
        );
      }
      const { chosen: heard, description } = filter();
      assert.equal(heard, chosen, `the filter's chosen entry after ${after}`);
      if (chosenBefore)
        assert.ok(
          !description.includes(chosenBefore),
          `the filter described as "${description}" after ${after}`,
        );
    };
    await filterHeard("the month's keys", "Todos los proyectos");
    press(app, "Down");
    await until("the filter to show Deep Work", () =>
      app.script(
        "main",
        `return document.querySelector('select[aria-label="Filtrar por proyecto"]').selectedOptions[0].text === "Deep Work"`,
      ),
    );
    await filterHeard("Down", "Deep Work", "Todos los proyectos");

    // The rating asked by a skip: Tab may leave it, F6 comes back.
    await focusOn(app, '[data-day][tabindex="0"]');
    press(app, "ctrl+1");
    await shows(app, "[data-timer-main-control]");
    press(app, "ctrl+n");
    await focusLands(
      app,
      bus,
      bus.mark(),
      "button Valoración 3 de 5",
      "the skip",
      "push button: Valoración 3 de 5",
    );
    await focusOn(app, "nav button");
    const mark = bus.mark();
    press(app, "F6");
    const heard = await focusLands(
      app,
      bus,
      mark,
      "button Valoración 3 de 5",
      "F6",
      "push button: Valoración 3 de 5",
    );
    t.diagnostic(`F6: the bus heard ${JSON.stringify(heard)}`);
  } finally {
    await bus.stop();
    await app.stop();
  }
});
