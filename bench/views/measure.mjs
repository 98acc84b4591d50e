// What the views that read the whole history cost in the running program,
// with the default document and with a long history, in one run: the time
// from a click to the first frame drawn after the view shows its answer,
// read on the page's own timeline (performance marks set around the click,
// the end taken in the frame after the awaited element is in the page).
// Figures: the statistics view opening, a change of its period, its opening
// after a session was added (its index brought up to date); the calendar's
// week page and a change of week; the tasks view; the timer view with its
// daily goal, and again after a session was added. Run through the
// automation build's WebDriver (bench/views.sh).
//
//   node --experimental-websocket measure.mjs <automation build>
import {
  pageReadyScript,
  startQuillmet,
} from "../../tests/e2e/support/quillmet.mjs";
import { documentWithSessions } from "../support/documents.mjs";

const [binary] = process.argv.slice(2);
const repeats = Number(process.env.QUILLMET_BENCH_RUNS ?? 5);
const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "0,100000")
  .split(",")
  .map((size) => Number(size.trim()));
// Locators as plain objects, which the driver takes as it takes its own.
const locate = { css: (css) => ({ css }), xpath: (xpath) => ({ xpath }) };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const trace = (what) =>
  process.stderr.write(`${new Date().toISOString()} ${what}\n`);

// Clicks the first button named `name` (title, accessible name or text),
// waits until an element matching `selector` (with `text`, when given) is in
// the page, then for the next frame: the time from the click to then.
const clickAndTimeScript = `
  const [name, selector, text, done] = arguments;
  const named = (button) =>
    button.title === name ||
    button.getAttribute("aria-label") === name ||
    button.textContent.trim() === name;
  const button = [...document.querySelectorAll("button")].find(named);
  if (!button) return done({ error: "no button " + name });
  const ready = () =>
    selector === null ||
    [...document.querySelectorAll(selector)].some(
      (element) => text === null || element.textContent.trim() === text,
    );
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  performance.mark("bench:click");
  const started = performance.now();
  button.click();
  (async () => {
    while (!ready()) {
      if (performance.now() - started > 30000) return done({ error: "no " + selector });
      await frame();
    }
    // The callback of the frame after the one that drew the answer.
    await frame();
    await frame();
    performance.mark("bench:drawn");
    const measure = performance.measure("bench:" + name, "bench:click", "bench:drawn");
    done({ ms: measure.duration });
  })();`;

async function clickAndTime(driver, name, selector = null, text = null) {
  const result = await driver.executeAsyncScript(
    clickAndTimeScript,
    name,
    selector,
    text,
  );
  if (result.error) throw new Error(result.error);
  return result.ms;
}

// Sets a form field as typing would, so that React sees the change.
const setFieldScript = `
  const [input, value] = arguments;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new Event("change", { bubbles: true }));`;

const views = {
  timer: ["Temporizador", "[role='progressbar'][aria-label='Meta Diaria']"],
  stats: ["Estadísticas", "h1", "Estadísticas & Analítica"],
  calendar: ["Calendario", ".calendar-toolbar"],
  tasks: ["Tareas", "h1", "Tareas"],
};

const openView = (driver, view) => clickAndTime(driver, ...views[view]);

let added = 0;
/** Adds a session of 25 minutes through the calendar's form, each on a day of its own. */
async function addSession(driver) {
  await openView(driver, "calendar");
  await clickAndTime(driver, "Añadir sesión", "[role='dialog']");
  const form = await driver.findElement(locate.css("[role='dialog']"));
  added += 1;
  const day = new Date(Date.now() - added * 86_400_000);
  const written = [day.getDate(), day.getMonth() + 1, day.getFullYear()]
    .map((part) => String(part).padStart(2, "0"))
    .join("/");
  await driver.executeScript(
    setFieldScript,
    await form.findElement(locate.css("input[placeholder='dd/mm/aaaa']")),
    written,
  );
  await driver.executeScript(
    setFieldScript,
    await form.findElement(locate.css("input[placeholder='hh:mm']")),
    "09:00",
  );
  const create = await form.findElement(
    locate.xpath(".//button[normalize-space(.)='Crear sesión']"),
  );
  await create.click();
  const deadline = Date.now() + 20_000;
  const formOpen =
    "return document.querySelector(\"[role='dialog']\") !== null";
  while (await driver.executeScript(formOpen)) {
    if (Date.now() > deadline)
      throw new Error("the session form did not close");
    await sleep(50);
  }
  // The save goes out with the whole document and its answer comes back the
  // same way; it is let pass so that no figure takes its share.
  await sleep(3000);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function measure(size) {
  // Size 0 is the document the program makes for itself on a first start.
  const files =
    size > 0 ? { "bin/data/quillmet.json": documentWithSessions(size) } : {};
  const app = await startQuillmet({ binary, files });
  const figures = {};
  const note = (name, ms) => (figures[name] ??= []).push(ms);
  try {
    const { driver } = app;
    await driver.switchTo().window(app.handles.main);
    const deadline = Date.now() + 60_000;
    while (!(await driver.executeScript(pageReadyScript).catch(() => false))) {
      if (Date.now() > deadline)
        throw new Error("the page did not become ready");
      await sleep(100);
    }
    // The other tabs' scripts come two seconds after the document; each view once, as a user would.
    await sleep(3000);
    for (const view of ["stats", "calendar", "tasks", "timer"])
      await openView(driver, view);
    for (let run = 0; run < repeats; run += 1) {
      trace(`${size} sessions, round ${run + 1}`);
      note(
        "timer view with its daily goal: opening",
        await openView(driver, "timer"),
      );
      note("statistics: opening", await openView(driver, "stats"));
      note(
        "statistics: month to year",
        await clickAndTime(driver, "Año", "button[aria-pressed='true']", "Año"),
      );
      note(
        "statistics: year to month",
        await clickAndTime(driver, "Mes", "button[aria-pressed='true']", "Mes"),
      );
      note("tasks: opening", await openView(driver, "tasks"));
      await openView(driver, "calendar");
      note(
        "calendar: month to week page",
        await clickAndTime(driver, "Semana", "section[aria-label^='Lun ']"),
      );
      note(
        "calendar: a change of week",
        await clickAndTime(driver, "Siguiente (Flecha derecha)"),
      );
      await clickAndTime(driver, "Anterior (Flecha izquierda)");
      await clickAndTime(driver, "Mes (Heatmap)");
      await addSession(driver);
      note(
        "statistics: opening after a new session",
        await openView(driver, "stats"),
      );
      await addSession(driver);
      note(
        "timer view: opening after a new session",
        await openView(driver, "timer"),
      );
    }
  } finally {
    await app.stop();
  }
  return Object.fromEntries(
    Object.entries(figures).map(([name, values]) => [name, median(values)]),
  );
}

const results = {};
for (const size of sizes) results[size] = await measure(size);
const [baseline, ...others] = sizes;
const label = (size) =>
  size === 0 ? "default document" : `${size.toLocaleString("en")} sessions`;
console.log(
  `views in the running program, medians of ${repeats} (ms from the click to the frame after the answer)`,
);
for (const name of Object.keys(results[baseline])) {
  const row = [
    `${name}:`.padEnd(46),
    `${label(baseline)} ${results[baseline][name].toFixed(1)}`,
  ];
  for (const size of others) {
    const ms = results[size][name];
    row.push(
      `${label(size)} ${ms.toFixed(1)} (ratio ${(ms / results[baseline][name]).toFixed(2)}, +${(ms - results[baseline][name]).toFixed(1)})`,
    );
  }
  console.log(row.join("  "));
}
