// Tooltips as the X server shows them: the pointer rests on a control until
// its tooltip window is up, then the control is covered, moved or changed
// while the pointer stays where it is. The tooltip must go (or, on a control
// that changed, say what it says now) without waiting for the pointer to
// move: the engine works out the tooltip only when the pointer moves.
//
// Some changes come from a key, which the toolkit takes as a reason to hide
// the tooltip by itself; the program also changes a page with no input to
// its window (a phase that ends opens a dialog, the main window starts the
// timer that the mini window shows), and those are made here through the
// driver's scripts.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import {
  dataFiles,
  desktopEnvironment,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import {
  boxArgs,
  screen,
  tooltipWindows,
  windowBox,
  xdotool,
} from "./support/screenWindows.mjs";
import { sleep, until } from "./support/waiting.mjs";

// Scripts that find an element of the page as `element`, or answer null.
// A button's tooltip is its own title or, for one whose tooltip follows its
// state, its holder's, as the engine finds it.
const titled = (title) => `
  const element = [...document.querySelectorAll("button")].find(
    (candidate) => candidate.closest("[title]")?.title === ${JSON.stringify(title)});
  if (!element) return null;`;
const named = (name) => `
  const element = [...document.querySelectorAll("button")].find(
    (candidate) => candidate.getAttribute("aria-label") === ${JSON.stringify(name)}
      || candidate.textContent.trim() === ${JSON.stringify(name)});
  if (!element) return null;`;
const today = `
  const element = document.querySelector('button.heatmap-cell[aria-current="date"]');
  if (!element) return null;`;

const focusModeFooter = "Esc para salir · Ctrl+Shift+F para alternar modo foco";

const noTooltip = (environment) => tooltipWindows(environment).length === 0;

// GTK shows a tooltip half a second after the pointer stops, and only a
// moment after it while another tooltip hid less than half a second ago; when
// that quick spell runs out it forgets a tooltip still waiting to show, and
// shows none until the pointer moves again. The hand below cannot know where
// in that spell it arrives, so it does what a person's hand does: while no
// tooltip shows, it moves by a pixel and rests again, each rest longer than
// the last, until the deadline.
const firstRestMs = 1_000;
const restGrowthMs = 500;

/** Moves the pointer onto `point` over a few pixels, then rests there until a tooltip shows; answers it. */
async function restUntilTooltip(environment, point, what, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  const moveTo = (x) =>
    xdotool(environment, "mousemove", String(x), String(point.y));
  for (const offset of [8, 4, 2, 0]) moveTo(point.x - offset);
  let restMs = firstRestMs;
  let restStart = Date.now();
  let moves = 0;
  for (;;) {
    const [tooltip] = tooltipWindows(environment);
    if (tooltip) return tooltip;
    const now = Date.now();
    if (now >= deadline) {
      throw new Error(
        `gave up waiting for the tooltip of ${what} after ${timeoutMs} ms (the pointer moved again ${moves} times)`,
      );
    }
    if (now - restStart >= restMs) {
      moves += 1;
      moveTo(point.x + (moves % 2));
      restStart = now;
      restMs += restGrowthMs;
    }
    await sleep(Math.min(100, deadline - now));
  }
}

/**
 * Puts the pointer on the middle of the element that `find` finds in window
 * `label` (whose whole title matches `windowName`), and waits for its
 * tooltip window; answers that window. The pointer first leaves every
 * window, which takes any tooltip away.
 */
async function hover(app, environment, [label, windowName], what, find) {
  xdotool(environment, "mousemove", "0", "0");
  await until("no tooltip on screen", () => noTooltip(environment));
  const place = await until(what, () =>
    app.script(
      label,
      `${find}
       element.scrollIntoView({ block: "center" });
       const box = element.getBoundingClientRect();
       return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    ),
  );
  const window = await until(`the ${label} window on screen`, () =>
    windowBox(environment, windowName),
  );
  return restUntilTooltip(
    environment,
    {
      x: Math.round(window.x + place.x),
      y: Math.round(window.y + place.y),
    },
    what,
  );
}

/** Clicks the element that `find` finds, through the page: no input reaches the window. */
function press(app, label, find) {
  return until("the element to press", () =>
    app.script(label, `${find} element.click(); return true;`),
  );
}

test("a tooltip goes when its control is covered, moved or changed under a resting pointer", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocumentWith()),
  });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    const main = ["main", "^Quillmet$"];
    const failures = [];
    const check = async (what, condition) => {
      await until(what, condition).catch((error) =>
        failures.push(error.message),
      );
    };
    const closeDialog = async () => {
      xdotool(environment, "key", "Escape");
      await until("the dialog to close", () =>
        app.script(
          "main",
          `return !document.querySelector('[aria-modal="true"]');`,
        ),
      );
    };

    // Opened by its key.
    const projects = titled("Gestionar proyectos");
    await hover(app, environment, main, "Gestionar proyectos", projects);
    await app.script("main", `${projects} element.focus(); return true;`);
    xdotool(environment, "key", "Return");
    await check("the projects' tooltip to go over their dialog", () =>
      noTooltip(environment),
    );
    await closeDialog();

    // Opened with no input to the window.
    const presets = titled("Gestionar presets");
    await hover(app, environment, main, "Gestionar presets", presets);
    await press(app, "main", presets);
    await check("the presets' tooltip to go over their dialog", () =>
      noTooltip(environment),
    );
    await closeDialog();

    await press(app, "main", named("Calendario"));
    await hover(app, environment, main, "today's day", today);
    await press(app, "main", today);
    await check("the day's tooltip to go over its dialog", () =>
      noTooltip(environment),
    );
    await closeDialog();
    await press(app, "main", named("Temporizador"));

    // The focus mode takes the whole screen and hides the button.
    const focus = titled("Entrar en modo foco (F11 o Ctrl+Shift+F)");
    await hover(app, environment, main, "Entrar en modo foco", focus);
    await press(app, "main", focus);
    await check("the focus mode's tooltip to go inside it", () =>
      noTooltip(environment),
    );
    // The tooltip can go as the window takes the screen, before the page
    // has followed it into the focus mode, where Escape leaves it.
    await until("the focus mode to show", () =>
      app.script(
        "main",
        `return [...document.querySelectorAll("p")].some(
          (line) => line.textContent === ${JSON.stringify(focusModeFooter)});`,
      ),
    );
    xdotool(environment, "key", "Escape");
    await until("the focus mode to close", () =>
      app.script("main", `${focus} return true;`),
    );

    // The window maximized under the pointer: the button is elsewhere now.
    const maximize = titled("Maximizar");
    await hover(app, environment, main, "Maximizar", maximize);
    await press(app, "main", maximize);
    await check(
      "the tooltip of Maximizar to go once the window is maximized",
      () => noTooltip(environment),
    );

    // The mini window's start button becomes the pause as the main window
    // starts the timer: its tooltip goes or tells the pause.
    await press(app, "main", titled("Modo Mini Flotante"));
    const mini = ["mini", "^Quillmet Mini$"];
    await until("the mini window to show", () =>
      app.script("mini", pageReadyScript),
    );
    const start = await hover(
      app,
      environment,
      mini,
      "Iniciar",
      titled("Iniciar"),
    );
    const before = join(app.work, "start-tooltip.png");
    screen(environment, "shot", before, ...boxArgs(start));
    await press(app, "main", titled("Iniciar (Espacio)"));
    await until("the mini window's button to become the pause", () =>
      app.script("mini", `${titled("Pausar")} return true;`),
    );
    await check("the tooltip of Iniciar to go or tell the pause", () => {
      if (noTooltip(environment)) return true;
      const after = join(app.work, "toggle-tooltip.png");
      return (
        screen(environment, "changed", before, after, ...boxArgs(start)) ===
        "different"
      );
    });

    assert.deepEqual(failures, []);
  } finally {
    await app.stop();
  }
});
