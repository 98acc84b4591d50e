// Ordering tasks by dragging, as a person does it with the mouse: in the
// real program, drag the first active task onto the third with the X
// server's pointer and find the new order in the data file.
import assert from "node:assert/strict";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import {
  dataFiles,
  desktopEnvironment,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { windowBox, xdotool } from "./support/screenWindows.mjs";
import { clickWhenReady, sleep, until } from "./support/waiting.mjs";

function task(id, order, status = "pendiente") {
  return {
    id,
    title: `Tarea ${id}`,
    status,
    createdAt: "2026-01-01T00:00:00.000Z",
    completedAt: status === "completada" ? "2026-01-02T00:00:00.000Z" : null,
    order,
  };
}

const storedDocument = storedDocumentWith({
  projects: [],
  tasks: [
    task("done", 0, "completada"),
    task("a", 1),
    task("b", 2),
    task("c", 3),
  ],
  settings: { colorTheme: "aurora", theme: "dark" },
});

/** The main window's top-left corner on the screen. */
function mainWindowOrigin(environment) {
  const box = windowBox(environment, "^Quillmet$");
  assert.ok(box, "the main window is not on screen");
  return { x: box.x, y: box.y };
}

// Keeps what the page has seen of a drag, so the test moves on when the
// page has answered instead of after pauses a busy machine outlasts:
// whether it began, and the card under the last dragover with how many
// dragovers in a row it has had.
const dragRecorderScript = `
  const seen = { started: false, overs: 0, overCard: null, onCard: 0, dropped: false, ended: false };
  window.__dragEvents = seen;
  document.addEventListener("dragstart", () => { seen.started = true; }, true);
  document.addEventListener("dragover", (event) => {
    const card = event.target.closest?.("li[aria-label]")?.getAttribute("aria-label") ?? null;
    seen.onCard = card === seen.overCard ? seen.onCard + 1 : 1;
    seen.overCard = card;
    seen.overs += 1;
  }, true);
  document.addEventListener("drop", () => { seen.dropped = true; }, true);
  document.addEventListener("dragend", () => { seen.ended = true; }, true);`;

const dragSeen = (app) => app.script("main", "return window.__dragEvents;");

/** Waits until what the page saw of the drag meets `done`, and answers it. */
const untilDragSeen = (app, what, done) =>
  until(what, async () => {
    const seen = await dragSeen(app);
    return done(seen) ? seen : null;
  }).catch(async (error) => {
    throw new Error(
      `${error.message}; the page saw ${JSON.stringify(await dragSeen(app))}`,
      { cause: error },
    );
  });

/**
 * Holds the pointer over `point` as a hand does, moving it by a pixel back
 * and forth, until what the page saw of the drag meets `done`. The toolkit
 * sends the page a new position only once it has the answer to the last
 * one, and drops the motions that come meanwhile: on a busy machine the
 * last steps of a drag can all fall in that gap, and a pointer held still
 * is then never seen where it stands.
 */
function hoverUntil(app, moveTo, point, what, done) {
  let nudge = 0;
  return untilDragSeen(app, what, (seen) => {
    if (done(seen)) return true;
    nudge = 1 - nudge;
    moveTo({ x: point.x + nudge, y: point.y });
    return false;
  });
}

/** The middle of a task's card, in the page's coordinates. */
function cardCentre(app, title) {
  return app.script(
    "main",
    `const card = document.querySelector('li[aria-label="' + arguments[0] + '"]');
     const box = card.getBoundingClientRect();
     return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + 24) };`,
    title,
  );
}

test("dragging the first active task onto the third stores the order 2, 3, 1", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocument),
  });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the page to become visible", () =>
      app.script("main", pageReadyScript),
    );
    // The navigation takes clicks once the page has settled after showing.
    await app.inWindow("main", (driver) =>
      clickWhenReady(driver, By.css('button[title="Tareas"]')),
    );
    await until("the task cards", () =>
      app.script(
        "main",
        "return document.querySelectorAll('li[aria-label]').length === 3;",
      ),
    );

    // Aim once the cards have stopped moving (fonts and the summary settle).
    const [from, to] = await until("the cards to settle", async () => {
      const first = [
        await cardCentre(app, "Tarea a"),
        await cardCentre(app, "Tarea c"),
      ];
      await sleep(400);
      const again = [
        await cardCentre(app, "Tarea a"),
        await cardCentre(app, "Tarea c"),
      ];
      return JSON.stringify(first) === JSON.stringify(again) ? again : null;
    });
    const origin = mainWindowOrigin(environment);
    const screen = (point) => [
      String(origin.x + point.x),
      String(origin.y + point.y),
    ];
    await app.script("main", dragRecorderScript);
    xdotool(environment, "mousemove", ...screen(from));
    await sleep(200);
    xdotool(environment, "mousedown", "1");
    // Past the toolkit's drag threshold until the page has begun the drag,
    // then on to the target in small steps, as a hand moves.
    for (const dx of [4, 8, 12]) {
      xdotool(
        environment,
        "mousemove",
        ...screen({ x: from.x + dx, y: from.y }),
      );
      await sleep(80);
    }
    await untilDragSeen(
      app,
      "the page to begin the drag",
      (seen) => seen.started,
    );
    for (let step = 1; step <= 20; step += 1) {
      const y = from.y + Math.round(((to.y - from.y) * step) / 20);
      xdotool(environment, "mousemove", ...screen({ x: from.x + 12, y }));
      await sleep(80);
    }
    // Over the third card until the page has answered there twice: the
    // second position goes out only once the first one's answer is back, so
    // the drop lands where the page has accepted it.
    await hoverUntil(
      app,
      (point) => xdotool(environment, "mousemove", ...screen(point)),
      to,
      "the page's answers over the third card",
      (seen) => seen.overCard === "Tarea c" && seen.onCard >= 2,
    );
    xdotool(environment, "mouseup", "1");

    const order = await until("the new order in the data file", () => {
      const stored = app.readDataJson("quillmet.json");
      const byOrder = [...(stored?.tasks ?? [])].sort(
        (x, y) => x.order - y.order,
      );
      const ids = byOrder.map((item) => item.id);
      return ids[0] === "b" ? byOrder : null;
    }).catch(async (error) => {
      const seen = await dragSeen(app);
      throw new Error(
        `${error.message}; from ${JSON.stringify(from)} to ${JSON.stringify(to)}, origin ${JSON.stringify(origin)}; the page saw ${JSON.stringify(seen)}`,
      );
    });
    assert.deepEqual(
      order.map((item) => [item.id, item.order]),
      [
        ["b", 0],
        ["c", 1],
        ["a", 2],
        ["done", 3],
      ],
    );
    const shown = await app.script(
      "main",
      "return [...document.querySelectorAll('li[aria-label]')].map((item) => item.getAttribute('aria-label'));",
    );
    assert.deepEqual(shown, ["Tarea b", "Tarea c", "Tarea a"]);
  } finally {
    await app.stop();
  }
});
