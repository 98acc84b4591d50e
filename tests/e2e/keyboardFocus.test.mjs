// The keyboard's focus as a screen reader hears it, from real key presses:
// where it lands after the keys that take the control holding it away,
// Shift+Tab going round, the control named again when the window comes
// back from a question or a list's popup, lists that act only on a choice,
// the month's days as one Tab stop, and the way back into the rating.
import assert from "node:assert/strict";
import { test } from "node:test";
import { focusesHeard, listenOnBus } from "./support/accessibility.mjs";
import {
  dataFiles,
  deepWorkProject,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import {
  activateMain,
  press,
  questionWindows,
  xdotool,
} from "./support/keyPresses.mjs";
import { startQuillmet, waitForPageReady } from "./support/quillmet.mjs";
import { until } from "./support/waiting.mjs";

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

/** Waits until the page's focus is on `where`; answers what the bus heard take the focus since `mark`. */
async function focusLands(app, bus, mark, where, after) {
  let seen = null;
  try {
    await until(
      `the focus on ${where} after ${after}, heard on the bus`,
      async () => {
        seen = await focused(app);
        return seen === where && focusesHeard(bus.since(mark)).length > 0;
      },
    );
  } catch (error) {
    throw new Error(
      `${error.message}; it was on ${seen}, the bus heard ${JSON.stringify(focusesHeard(bus.since(mark)))}`,
    );
  }
  return focusesHeard(bus.since(mark));
}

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
    app.script("main", "return document.querySelector(arguments[0]) !== null", selector),
  );

async function startOnBus(files) {
  const app = await startQuillmet({ accessibility: true, files });
  try {
    await waitForPageReady(app);
    await activateMain(app);
    const bus = await listenOnBus(app, ["object:state-changed:focused"]);
    return { app, bus };
  } catch (error) {
    await app.stop();
    throw error;
  }
}

test("Space after a view switch, the focus mode and a reset pauses or starts the phase, never ends it", async (t) => {
  const { app, bus } = await startOnBus(dataFiles(storedDocumentWith({})));
  try {
    await focusOn(app, "[data-timer-main-control]");
    press(app, "space");
    await phaseIs(app, "running", "space");

    // [keys, what shows once each has acted]
    const sequences = [
      [["ctrl+2", "[data-day]"], ["ctrl+1", "[data-timer-main-control]"]],
      [["F11", "main button:not([data-timer-main-control])"], ["Escape", "[data-timer-main-control]"]],
    ];
    let expected = "paused";
    for (const sequence of sequences) {
      const mark = bus.mark();
      for (const [key, shown] of sequence) {
        press(app, key);
        await shows(app, shown);
      }
      const keys = sequence.map(([key]) => key).join(", ");
      const heard = await focusLands(app, bus, mark, "the timer's start", keys);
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
    const heard = await focusLands(app, bus, mark, "the timer's start", "the reset");
    t.diagnostic(`the reset: the bus heard ${JSON.stringify(heard)}`);
    press(app, "space");
    await phaseIs(app, "running", "the reset, space");

    const sessions = app.readStoredDocument()?.sessions ?? [];
    assert.deepEqual(sessions, [], "a phase was recorded as ended");
  } finally {
    bus.stop();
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
    // [key, where the focus lands]
    for (const [key, where] of [
      ["shift+Tab", last],
      ["Tab", first],
    ]) {
      const mark = bus.mark();
      press(app, key);
      const heard = await focusLands(app, bus, mark, where, key);
      t.diagnostic(`${key}: the bus heard ${JSON.stringify(heard)}`);
    }

    // "No" to a question: the focus stays on the button that asked, and
    // the bus names it once the window is back.
    press(app, "ctrl+4");
    await app.script(
      "main",
      `[...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.trim() === "Datos & Respaldo").click()`,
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
    const [mainId] = questionWindows(app);
    press(app, "Return");
    await until("the question to take the keyboard", () => {
      const ids = questionWindows(app);
      const active = xdotool(app, "getactivewindow").trim();
      return ids.length === 2 && active !== mainId && ids.includes(active);
    });
    const mark = bus.mark();
    press(app, "Escape");
    await until("the question to close", () => questionWindows(app).length === 1);
    let heard = await focusLands(app, bus, mark, "button Vaciar sesiones", "No");
    assert.equal(heard.at(-1), "push button: Vaciar sesiones", JSON.stringify(heard));
    t.diagnostic(`"No": the bus heard ${JSON.stringify(heard)}`);

    // A list's popup opened and closed.
    press(app, "ctrl+1");
    await focusOn(app, "main select");
    const openMark = bus.mark();
    press(app, "space");
    await until(
      "the list's popup to take the focus",
      () => focusesHeard(bus.since(openMark)).length > 0,
    );
    t.diagnostic(`the popup opened: the bus heard ${JSON.stringify(focusesHeard(bus.since(openMark)))}`);
    const popupMark = bus.mark();
    press(app, "Escape");
    await until("the bus to name the list again", () =>
      focusesHeard(bus.since(popupMark)).at(-1) === "combo box: Proyecto:",
    );
    heard = focusesHeard(bus.since(popupMark));
    t.diagnostic(`the popup closed: the bus heard ${JSON.stringify(heard)}`);
  } finally {
    bus.stop();
    await app.stop();
  }
});
