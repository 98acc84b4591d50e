// What one change of the history costs in the running program, at several
// history sizes: a phase's end, a session added and a session's note edited,
// each through the page's own way (the timer's buttons, the calendar's
// session form), and what the host holds in memory meanwhile.
//
// The document holds `size` sessions and one preset whose phases last
// QUILLMET_BENCH_PHASE_SECONDS (15 s; the presets editor allows no less than
// a minute, a stored preset is taken as it is). Per build and size one
// program is started; after its whole history has loaded, each round:
//
// - phase end: the Pomodoro tab (its length from the preset) and Iniciar;
//   the planned end is the click's time plus the phase. "drawn" is the first
//   animation frame after the page shows the ended phase (Iniciar again),
//   timed in the page; the host's main thread and the main page's web
//   process main thread are sampled every 2 ms from the planned end for at
//   least 10 s, and on until 10 s after the frame, 2 s after the last
//   stall of 50 ms or more and the data file's replacement (at most
//   QUILLMET_BENCH_WINDOW_SECONDS);
// - add: the calendar's "Añadir sesión" form with a note, "Crear sesión";
//   "answered" is the click until the form's dialog is gone (the form closes
//   only once its save is answered), sampled as above from the click;
// - edit: that session's "Editar sesión" in today's day detail, a new note,
//   "Actualizar sesión", timed the same way.
//
// For each change: the thread's longest stall (running, runnable or blocked
// outside its loop's poll, as bench/disk-stall.sh counts it), the host's
// stalled time in all, the time the data file was replaced (its inode, size
// or modification time changed) and the bytes the host wrote (write_bytes of
// /proc/<pid>/io). Memory: the host's RSS and PSS after the history loaded,
// after the fifth change saved and at its peak, against the data file's size.
// The write floor: write + fsync of as many bytes as the data file holds, in
// the same folder, after the rounds.
//
// Before each change the disk is synced and both main threads are let go
// quiet (1.5 s without a stall of 50 ms). The window is told it lost the
// focus, which stops the decorative background: drawn in software it holds
// the page's thread for about 100 ms a few times a second at any history size.
//
// The targets printed at the end: at 100,000 sessions the phase's end drawn
// within 100 ms of the planned end, no stall over 50 ms in either main thread,
// and the data file replaced within twice the write floor, after the end and
// after an edit's click; an edit's form closes when its save is answered,
// after the write, so it must be drawn within 100 ms of the data file's
// replacement; the host's RSS after the fifth change within twice the file;
// adding a session at 25,000 answered within 1.1 times the same at 2,000;
// at 0 and 100,000 sessions, after a phase's end and after an edit, the
// page's main thread busy at most 50 ms in all (its sampled busy time over
// the stretch) and the change drawn within 50 ms (of the end; for an edit, of
// the data file's replacement), printed beside the floor page
// (bench/support/floor_page.py), a minimal WebKitGTK window drawing the same
// change.
//
// Nothing here depends on how the page and the host talk: only the page's
// buttons, its drawn frames and the files on disk are looked at.
//
//   node measure.mjs <automation build> [<baseline automation build>]
//     QUILLMET_BENCH_SIZES          session counts (default 0,2000,25000,100000)
//     QUILLMET_BENCH_ROUNDS         rounds per program run (default 3)
//     QUILLMET_BENCH_PHASE_SECONDS  length of the measured phase (default 15)
//     QUILLMET_BENCH_WINDOW_SECONDS longest sampled stretch per change (default 180)
//     QUILLMET_BENCH_ORDER          the changes of a round (default phase,add,edit)
import { execFileSync } from "node:child_process";
import {
  closeSync,
  existsSync,
  fsyncSync,
  openSync,
  readFileSync,
  rmSync,
  statSync,
  writeSync,
} from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { pageReadyScript, programPid, startQuillmet } from "../../tests/e2e/support/quillmet.mjs";
import { until } from "../../tests/e2e/support/waiting.mjs";
import { documentWithSessions } from "../support/documents.mjs";
import { mainPageProcess, median } from "../support/program.mjs";
import { longestStretch, startSampler, stretches } from "../support/threadStalls.mjs";
import { monthNames } from "../../tests/e2e/support/calendarTexts.mjs";

const [current, baseline] = process.argv.slice(2);
const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "0,2000,25000,100000").split(",").map(Number);
const rounds = Number(process.env.QUILLMET_BENCH_ROUNDS ?? 3);
const phaseSeconds = Number(process.env.QUILLMET_BENCH_PHASE_SECONDS ?? 15);
const windowMs = Number(process.env.QUILLMET_BENCH_WINDOW_SECONDS ?? 180) * 1000;
// The changes of a round, in order; an edit changes the note of the round's
// added session, so it comes after the add.
const changeOrder = (process.env.QUILLMET_BENCH_ORDER ?? "phase,add,edit").split(",");
if (
  changeOrder.some((change) => !["phase", "add", "edit"].includes(change)) ||
  (changeOrder.includes("edit") && changeOrder.indexOf("edit") < changeOrder.indexOf("add"))
) {
  throw new Error(
    `QUILLMET_BENCH_ORDER: ${changeOrder} (phase, add and edit, an edit after an add)`,
  );
}
const longStallMs = 50;
// The change whose memory is quoted: the issue's "after five saves".
const memoryAfterChange = 5;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// What the run is doing, on standard error: a run at 100,000 sessions takes
// many minutes.
const progress = (text) =>
  process.stderr.write(`${new Date().toISOString().slice(11, 19)} changes: ${text}\n`);
// The session form's note field, as a selector in a page script.
const noteInput = JSON.stringify(
  `[role='dialog'] input[placeholder='¿Qué lograste en esta sesión?...']`,
);

function documentFor(size) {
  const minutes = phaseSeconds / 60;
  return documentWithSessions(size, {
    presets: [
      {
        id: "preset-classic",
        name: `Prueba (${phaseSeconds} s)`,
        workMin: minutes,
        shortBreakMin: minutes,
        longBreakMin: minutes,
        cycles: 4,
      },
    ],
    // No rating question or sound after a phase: the end is drawn at once.
    settings: { enableFocusRating: false, sound: false },
  });
}

function writeBytes(pid) {
  const io = readFileSync(`/proc/${pid}/io`, "utf8");
  return Number(/write_bytes:\s*(\d+)/.exec(io)[1]);
}

/** The host's memory in bytes: RSS, its anonymous part, peak RSS, and PSS when readable. */
function memory(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (text, name) => {
    const found = new RegExp(`^${name}:\\s*(\\d+) kB`, "m").exec(text);
    return found ? Number(found[1]) * 1024 : NaN;
  };
  let pss = NaN;
  try {
    pss = field(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"), "Pss");
  } catch {
    // not readable here
  }
  return {
    rss: field(status, "VmRSS"),
    anon: field(status, "RssAnon"),
    peak: field(status, "VmHWM"),
    pss,
  };
}

/** Write + fsync of `bytes` bytes into a new file of `folder`, in ms: the median of three. */
function writeFloor(folder, bytes) {
  const buffer = Buffer.alloc(Math.min(bytes, 1 << 22), 0x20);
  const times = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    const path = join(folder, `.changes-bench-floor-${attempt}`);
    execFileSync("sync");
    const began = performance.now();
    const fd = openSync(path, "w");
    try {
      for (let written = 0; written < bytes;) {
        written += writeSync(fd, buffer, 0, Math.min(buffer.length, bytes - written));
      }
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    times.push(performance.now() - began);
    rmSync(path, { force: true });
  }
  return median(times);
}

/**
 * Samples the host's and the page's main threads and the data file while
 * `body(sampler)` runs, then until `until(sampler)` holds, or for at most the
 * window; answers what `body` answered, the samples and the bytes written.
 */
async function sampled(context, body, done) {
  const { host, page, dataFile } = context;
  const threads = { host: `/proc/${host}/task/${host}` };
  if (page) threads.page = `/proc/${page}/task/${page}`;
  const sampler = await startSampler({
    threads,
    files: { data: dataFile },
    longMs: longStallMs,
  });
  const bytesBefore = writeBytes(host);
  const began = Date.now();
  try {
    const answer = await body(sampler);
    while (!done(sampler, answer) && Date.now() - began < windowMs) await sleep(100);
    return { answer, bytes: writeBytes(host) - bytesBefore };
  } finally {
    Object.assign(context, { last: await sampler.stop() });
  }
}

/** Waits until neither main thread has had a stall of 50 ms or more for a second and a half. */
async function settle(context, limitMs = 30_000) {
  await sampled(
    context,
    () => Date.now(),
    (sampler, began) => {
      const quietFrom = Math.max(began, sampler.lastLongStall());
      return Date.now() - quietFrom >= 1500 || Date.now() - began > limitMs;
    },
  );
}

/** The figures of one change over the samples from `from` on. */
function figures(context, from, bytes, extra) {
  const { samples, writes } = context.last;
  const after = (list) => list.filter((sample) => sample.at >= from);
  const host = after(samples.host);
  const page = samples.page ? after(samples.page) : [];
  const stepOf = (list) => (list.length > 1 ? (list.at(-1).at - list[0].at) / (list.length - 1) : 0);
  const step = stepOf(host);
  const long = [...stretches(host, (s) => s.stalled), ...stretches(page, (s) => s.stalled)]
    .filter(([begin, end]) => end - begin >= longStallMs)
    .map(([, end]) => end);
  const written = writes.data.find((at) => at >= from);
  const hostLongest = longestStretch(host, (s) => s.stalled);
  const pageLongest = page.length ? longestStretch(page, (s) => s.stalled) : { length: NaN };
  return {
    hostStall: hostLongest.length,
    hostStallCpu: hostLongest.cpu,
    hostBusy: host.filter((s) => s.stalled).length * step,
    hostCpu: host.length > 1 ? (host.at(-1).cpu - host[0].cpu) / 1e6 : NaN,
    pageStall: pageLongest.length,
    pageStallCpu: pageLongest.cpu,
    pageBusy: page.length ? page.filter((s) => s.stalled).length * stepOf(page) : NaN,
    stillUntil: long.length ? Math.max(...long) - from : 0,
    written: written === undefined ? NaN : written - from,
    megabytes: bytes / 1e6,
    ...extra,
  };
}

/** Runs a script in the main page until it answers a truthy value. */
function pageUntil(app, what, source, timeoutMs = windowMs) {
  progress(`waiting for ${what}`);
  return until(what, () => app.script("main", source), timeoutMs);
}

const clickButtonWithText = (text) => `
  const button = [...document.querySelectorAll("button")].find(
    (candidate) => candidate.textContent.trim() === ${JSON.stringify(text)});
  if (!button) return false;
  button.click();
  return true;`;

// Sets a controlled input's text the way typing does: through the element's
// own value setter, then an input event the page's handlers hear.
const setNoteScript = (text) => `
  const input = document.querySelector(${noteInput});
  if (!input) return false;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(
    input, ${JSON.stringify(text)});
  input.dispatchEvent(new Event("input", { bubbles: true }));
  return input.value === ${JSON.stringify(text)};`;

// Marks, in window.__changesBench, when `shown` first holds after the
// mutation that made it so (shownAt) and the first animation frame after it
// (drawnAt); answers the time just before `action` runs.
const markWhenShown = (shown, action) => `
  const mark = (window.__changesBench = { shownAt: 0, drawnAt: 0 });
  const shown = () => { ${shown} };
  const observer = new MutationObserver(() => {
    if (mark.shownAt || !shown()) return;
    mark.shownAt = Date.now();
    observer.disconnect();
    requestAnimationFrame(() => { mark.drawnAt = Date.now(); });
  });
  observer.observe(document.documentElement, {
    subtree: true, childList: true, attributes: true, characterData: true });
  const startedAt = Date.now();
  ${action}
  return startedAt;`;

const readMark = "return window.__changesBench?.drawnAt ? window.__changesBench : null;";

async function showView(app, title) {
  await pageUntil(
    app,
    `the ${title} view`,
    `const button = document.querySelector(${JSON.stringify(`nav button[title='${title}']`)});
     if (!button) return false;
     if (button.getAttribute("aria-current") !== "page") { button.click(); return false; }
     return true;`,
  );
}

async function phaseEnd(app, context) {
  await showView(app, "Temporizador");
  await pageUntil(app, "the pomodoro tab", clickButtonWithText("Pomodoro"));
  const clock = `${String(Math.floor(phaseSeconds / 60)).padStart(2, "0")}:${String(phaseSeconds % 60).padStart(2, "0")}`;
  await pageUntil(
    app,
    `a ${clock} pomodoro`,
    `return document.querySelector('button[data-timer-main-control][aria-pressed="false"]') !== null &&
       document.body.innerText.includes(${JSON.stringify(clock)});`,
  );
  execFileSync("sync");
  await settle(context);
  const startedAt = await pageUntil(
    app,
    "the start",
    `const start = document.querySelector('button[data-timer-main-control][aria-pressed="false"]');
     if (!start) return 0;
     const at = Date.now();
     start.click();
     return at;`,
  );
  await pageUntil(
    app,
    "the running phase",
    `return document.querySelector('button[data-timer-main-control][aria-pressed="true"]') !== null;`,
  );
  await app.script(
    "main",
    markWhenShown(
      `return document.querySelector('button[data-timer-main-control][aria-pressed="false"]') !== null &&
         document.querySelector('button[data-timer-main-control][aria-pressed="true"]') === null;`,
      "",
    ),
  );
  const plannedEnd = startedAt + phaseSeconds * 1000;
  await sleep(Math.max(0, plannedEnd - 500 - Date.now()));
  let mark = null;
  const { bytes } = await sampled(
    context,
    async () => {
      mark = await pageUntil(app, "the ended phase drawn", readMark);
    },
    // The ended phase's session is written to the data file, which may
    // happen off the main thread after both main threads are quiet again.
    (sampler) =>
      Date.now() >= Math.max(plannedEnd, mark.drawnAt) + 10_000 &&
      Date.now() - sampler.lastLongStall() >= 2000 &&
      sampler.lastWrite("data") >= plannedEnd,
  );
  return figures(context, plannedEnd, bytes, {
    drawn: mark.drawnAt - plannedEnd,
    shown: mark.shownAt - plannedEnd,
  });
}

// Clicks the form's submit button with the dialog's end marked, and samples
// until the form is gone, its frame drawn and both threads quiet.
async function submitForm(app, context, buttonText) {
  execFileSync("sync");
  await settle(context);
  let clickedAt = 0;
  let mark = null;
  const { bytes } = await sampled(
    context,
    async () => {
      clickedAt = await app.script(
        "main",
        markWhenShown(
          `return document.querySelector("[role='dialog']") === null;`,
          `const button = [...document.querySelectorAll("[role='dialog'] button")].find(
             (candidate) => candidate.textContent.trim() === ${JSON.stringify(buttonText)});
           if (!button) return 0;
           button.click();`,
        ),
      );
      if (!clickedAt) throw new Error(`no "${buttonText}" button`);
      try {
        mark = await pageUntil(app, "the form to close", readMark);
      } catch (error) {
        const shown = await app.script(
          "main",
          `return document.querySelector("[role='dialog']")?.innerText ?? "";`,
        );
        throw new Error(`the form did not close: ${shown}`, { cause: error });
      }
    },
    (sampler) =>
      Date.now() >= mark.drawnAt + 2000 &&
      Date.now() - sampler.lastLongStall() >= 2000 &&
      (sampler.lastWrite("data") >= clickedAt || Date.now() >= mark.drawnAt + 10_000),
  );
  return figures(context, clickedAt, bytes, {
    answered: mark.shownAt - clickedAt,
    drawn: mark.drawnAt - clickedAt,
  });
}

async function addSession(app, context, note) {
  await showView(app, "Calendario");
  await pageUntil(app, "the session form", clickButtonWithText("Añadir sesión"));
  await pageUntil(app, "the note typed", setNoteScript(note));
  return submitForm(app, context, "Crear sesión");
}

async function editNote(app, context, note, newNote) {
  await showView(app, "Calendario");
  const today = new Date();
  const cell = `${today.getDate()} ${monthNames[today.getMonth()]}:`;
  await pageUntil(
    app,
    "today's day detail",
    `if (document.querySelector("[role='dialog']")) return true;
     document.querySelector(${JSON.stringify(`button[title^='${cell}']`)})?.click();
     return false;`,
  );
  await pageUntil(
    app,
    "the session's form",
    `if (document.querySelector(${noteInput})) return true;
     const row = [...document.querySelectorAll("[role='dialog'] li")].find((item) =>
       item.textContent.includes(${JSON.stringify(`"${note}"`)}));
     row?.querySelector("button[title='Editar sesión']")?.click();
     return false;`,
  );
  await pageUntil(app, "the new note typed", setNoteScript(newNote));
  return submitForm(app, context, "Actualizar sesión");
}

// A run stopped from outside (Ctrl+C, a time limit) still ends the program and
// its desktop and removes its folder.
let running = null;
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => {
    Promise.resolve(running?.stop()).finally(() => process.exit(130));
  });
}

// A run that fails (the program ends, a wait gives up) keeps what it measured
// before, and says where and why it stopped.
async function measure(binary, size) {
  progress(`${binary} at ${size} sessions`);
  const run = { phaseEnds: [], adds: [], edits: [], memory: {}, step: "the start" };
  let app;
  let host = null;
  let dataFile = null;
  try {
    app = await startQuillmet({
      binary,
      files: { "bin/data/quillmet.json": documentFor(size) },
    });
    running = app;
    dataFile = join(app.dataFolder, "quillmet.json");
    await app.driver.manage().setTimeouts({ script: windowMs });
    host = programPid(app.work);
    await until("the page", () => app.script("main", pageReadyScript), windowMs);
    run.step = "the history's load";
    await pageUntil(
      app,
      "the whole history",
      `const goal = document.querySelector('[role="progressbar"][aria-label="Meta Diaria"]');
       return goal !== null && goal.getAttribute("aria-busy") !== "true";`,
    );
    // The decorative background moves only while the window has the focus;
    // drawn in software it holds the page's thread for about 100 ms a few
    // times a second, whatever the history holds. The window's blur pauses
    // it, so that the page's figures are the change's own.
    run.background = await app.script(
      "main",
      `window.dispatchEvent(new Event("blur"));
       return document.documentElement.getAttribute("data-background-motion");`,
    );
    const context = { host, page: await mainPageProcess(app, host), dataFile };
    run.pageFound = context.page !== null;
    await settle(context);
    run.memory.load = memory(host);
    let changes = 0;
    const counted = (list, figures) => {
      list.push(figures);
      changes += 1;
      run.memory.last = memory(host);
      if (changes === memoryAfterChange) run.memory.afterFive = run.memory.last;
    };
    for (let round = 1; round <= rounds; round++) {
      const note = `Medida ${round}`;
      for (const change of changeOrder) {
        if (change === "phase") {
          run.step = `the phase end of round ${round}`;
          counted(run.phaseEnds, await phaseEnd(app, context));
        } else if (change === "add") {
          run.step = `the added session of round ${round}`;
          counted(run.adds, await addSession(app, context, note));
        } else {
          run.step = `the note edit of round ${round}`;
          counted(run.edits, await editNote(app, context, note, `${note}, editada`));
        }
      }
    }
    run.step = "the quiet after the last change";
    await settle(context);
    run.memory.end = memory(host);
  } catch (error) {
    const ended = host !== null && !existsSync(`/proc/${host}`);
    run.failure = `${ended ? "the program ended" : "stopped"} during ${run.step}${
      ended ? "" : `: ${error?.message ?? error}`
    }`;
    progress(`${run.failure}\n${error?.stack ?? error}`);
  } finally {
    try {
      if (dataFile && existsSync(dataFile)) {
        run.fileBytes = statSync(dataFile).size;
        run.floor = writeFloor(app.dataFolder, run.fileBytes);
      }
    } finally {
      running = null;
      await app?.stop();
    }
  }
  return run;
}

// ---- the report

const builds = baseline
  ? [
      ["before", baseline],
      ["after", current],
    ]
  : [["build", current]];
const results = new Map();
const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const loads = [load()];
for (const size of sizes) {
  for (const [name, binary] of builds) {
    results.set(`${name}/${size}`, await measure(binary, size));
    loads.push(load());
  }
}

const mib = (bytes) => bytes / 2 ** 20;
/** A figure as text, "-" when it was not measured. */
const shown = (value, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : "-");
const range = (values, digits = 0) => {
  const present = values.filter((value) => Number.isFinite(value));
  if (!present.length) return "-";
  const low = Math.min(...present).toFixed(digits);
  const high = Math.max(...present).toFixed(digits);
  const middle = median(present).toFixed(digits);
  return low === high ? middle : `${middle} (${low}-${high})`;
};
const columnWidth = 24;
const row = (label, cells) =>
  `  ${label.padEnd(34)}${cells.map((cell) => cell.padStart(columnWidth)).join("")}`;
// The memory after the fifth change; with fewer changes, after the last.
const memoryAt = (run, moment) =>
  moment === "afterFive" ? (run.memory.afterFive ?? run.memory.last) : run.memory[moment];

console.log(
  `one change of the history in the running program: ${rounds} round(s) per build and size,` +
    ` medians (low-high); a ${phaseSeconds} s phase; ms unless said; load ${loads[0]} -> ${loads.at(-1)}`,
);
console.log(
  "  stall: the main thread running, runnable or blocked outside its poll; still until: the end" +
    ` of the last stall of ${longStallMs} ms or more in either thread`,
);
const lines = [];
for (const [list, title, first] of [
  ["phaseEnds", "phase end", ["drawn after the end", "drawn"]],
  ["adds", "add session", ["answered", "answered"]],
  ["edits", "edit note", ["answered", "answered"]],
]) {
  lines.push([`${title}: ${first[0]}`, list, first[1]]);
  lines.push(["  host longest stall", list, "hostStall"]);
  lines.push(["    of it on a CPU", list, "hostStallCpu"]);
  lines.push(["  host stalled in all", list, "hostBusy"]);
  lines.push(["  page longest stall", list, "pageStall"]);
  lines.push(["    of it on a CPU", list, "pageStallCpu"]);
  lines.push(["  page busy in all", list, "pageBusy"]);
  if (list === "phaseEnds") lines.push(["  still until", list, "stillUntil"]);
  lines.push(["  data file replaced after", list, "written"]);
  lines.push(["  MB written", list, "megabytes", 2]);
}
for (const size of sizes) {
  const runs = builds.map(([name]) => results.get(`${name}/${size}`));
  console.log("");
  console.log(
    `== ${size} sessions: data file ${runs.map((run) => shown(mib(run.fileBytes), 1)).join(" / ")} MiB,` +
      ` write floor (write + fsync) ${runs.map((run) => shown(run.floor)).join(" / ")} ms`,
  );
  console.log(
    row(
      "",
      builds.map(([name]) => name),
    ),
  );
  for (const [label, list, key, digits] of lines) {
    console.log(
      row(
        label,
        runs.map((run) =>
          range(
            run[list].map((entry) => entry[key]),
            digits,
          ),
        ),
      ),
    );
  }
  const memoryRow = (label, moment, key) =>
    console.log(
      row(
        label,
        runs.map((run) => shown(mib(memoryAt(run, moment)?.[key]))),
      ),
    );
  memoryRow("host RSS MiB after load", "load", "rss");
  memoryRow("  PSS", "load", "pss");
  memoryRow(`  RSS after change ${memoryAfterChange} (or the last)`, "afterFive", "rss");
  memoryRow("  PSS", "afterFive", "pss");
  memoryRow("  anonymous RSS", "afterFive", "anon");
  memoryRow("  RSS at the end", "end", "rss");
  memoryRow("  peak RSS", "end", "peak");
  builds.forEach(([name], index) => {
    const run = runs[index];
    if (run.failure) console.log(`  ${name}: ${run.failure}`);
    if (run.pageFound === false) console.log(`  ${name}: the page's web process was not found`);
    if (run.background !== undefined && run.background !== "paused") {
      console.log(`  ${name}: the background did not pause; the page's stalls include its motion`);
    }
  });
}

// ---- the issue's targets

const at = (name, size) => results.get(`${name}/${size}`);
const mediansOf = (run, list, key) => median(run[list].map((entry) => entry[key]));
const worstOf = (run, list, key) => {
  const values = run[list].map((entry) => entry[key]).filter((value) => Number.isFinite(value));
  return values.length ? Math.max(...values) : NaN;
};
/** [what, figure, met]: met is null when a figure is missing. */
const check = (what, figure, values, met) => [
  what,
  figure,
  values.every((value) => Number.isFinite(value)) ? met : null,
];
const verdict = (met) => (met === null ? "not measured" : met ? "met" : "NOT met");
// The floor: a minimal WebKitGTK window drawing the same change (the
// digits, the ring and the button's label) on a desktop of its own.
const floorChange = (() => {
  try {
    const output = execFileSync(
      fileURLToPath(new URL("../../tests/support/with-desktop.sh", import.meta.url)),
      ["/usr/bin/python3", fileURLToPath(new URL("../support/floor_page.py", import.meta.url)), "change", "5"],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
    );
    const match = /busy ([\d.]+) drawn ([\d.]+)/.exec(output);
    return match ? { busy: Number(match[1]), drawn: Number(match[2]) } : null;
  } catch {
    return null;
  }
})();
console.log("");
console.log(
  floorChange
    ? `floor page, the same change drawn: its page's main thread busy ${shown(floorChange.busy, 1)} ms,` +
        ` drawn ${shown(floorChange.drawn, 1)} ms after the change (medians of 5)`
    : "floor page: not measured",
);
console.log("");
console.log("targets");
for (const [name] of builds) {
  const big = at(name, 100000);
  const checks = [];
  // What a change costs the page, at no history and at a long one.
  for (const size of [0, 100000]) {
    const run = at(name, size);
    if (!run?.pageFound) {
      checks.push([`${size.toLocaleString("en")}: the page's cost of a change`, "not measured", null]);
      continue;
    }
    const phase = (key) => mediansOf(run, "phaseEnds", key);
    const edit = (key) => mediansOf(run, "edits", key);
    const editDrawn = edit("drawn") - edit("written");
    checks.push(
      check(
        `${size.toLocaleString("en")}: phase end, page busy within 50 ms in all and drawn within 50 ms of the end`,
        `${shown(phase("pageBusy"))} ms busy, drawn ${shown(phase("drawn"))} ms`,
        [phase("pageBusy"), phase("drawn")],
        phase("pageBusy") <= 50 && phase("drawn") <= 50,
      ),
      check(
        `${size.toLocaleString("en")}: edit, page busy within 50 ms in all and drawn within 50 ms of the data file replaced`,
        `${shown(edit("pageBusy"))} ms busy, drawn ${shown(editDrawn)} ms`,
        [edit("pageBusy"), editDrawn],
        edit("pageBusy") <= 50 && editDrawn <= 50,
      ),
    );
  }
  if (big) {
    const floor2 = 2 * big.floor;
    const phase = (key) => mediansOf(big, "phaseEnds", key);
    const edit = (key) => mediansOf(big, "edits", key);
    const stalls = (list) => {
      const host = worstOf(big, list, "hostStall");
      const page = big.pageFound ? worstOf(big, list, "pageStall") : 0;
      return check(
        `100,000: ${list === "edits" ? "edit" : "phase end"}, no stall over ${longStallMs} ms` +
          " (host / page, worst round)",
        `${shown(host)} / ${shown(page)} ms`,
        [host, page],
        host <= longStallMs && page <= longStallMs,
      );
    };
    checks.push(
      check(
        "100,000: phase end drawn within 100 ms of the end",
        `${shown(phase("drawn"))} ms`,
        [phase("drawn")],
        phase("drawn") <= 100,
      ),
    );
    checks.push(stalls("phaseEnds"));
    checks.push(
      check(
        "100,000: phase end, data file replaced within 2x the write floor",
        `${shown(phase("written"))} ms, 2x floor ${shown(floor2)} ms`,
        [phase("written"), floor2],
        phase("written") <= floor2,
      ),
    );
    // An edit's view changes when its save is answered, which waits for
    // the write: it is measured from the write, not from the click.
    const afterWrite = edit("drawn") - edit("written");
    checks.push(
      check(
        "100,000: edit drawn within 100 ms of the data file replaced",
        `${shown(afterWrite)} ms`,
        [afterWrite],
        afterWrite <= 100,
      ),
    );
    checks.push(stalls("edits"));
    checks.push(
      check(
        "100,000: edit, data file replaced within 2x the write floor",
        `${shown(edit("written"))} ms, 2x floor ${shown(floor2)} ms`,
        [edit("written"), floor2],
        edit("written") <= floor2,
      ),
    );
    const rss = memoryAt(big, "afterFive")?.rss;
    checks.push(
      check(
        `100,000: host RSS after change ${memoryAfterChange} (or the last) within 2x the file`,
        `${shown(mib(rss))} MiB, 2x file ${shown(mib(2 * big.fileBytes))} MiB`,
        [rss, big.fileBytes],
        rss <= 2 * big.fileBytes,
      ),
    );
  } else {
    checks.push(["100,000 sessions", "not in QUILLMET_BENCH_SIZES", null]);
  }
  const small = at(name, 2000);
  const medium = at(name, 25000);
  if (small && medium) {
    const ratio = mediansOf(medium, "adds", "answered") / mediansOf(small, "adds", "answered");
    checks.push(
      check(
        "add at 25,000 within 1.1x of the same at 2,000",
        `${shown(ratio, 2)}x`,
        [ratio],
        ratio <= 1.1,
      ),
    );
  } else {
    checks.push(["add at 25,000 against 2,000", "needs both sizes", null]);
  }
  checks.push(["dd beside a running timer: no stall over 50 ms", "bench/disk-stall.sh", null]);
  checks.push(["heartbeat bytes per minute and host time unchanged", "bench/timer-disk.sh", null]);
  console.log(`  ${name}`);
  for (const [what, figure, met] of checks) {
    console.log(`    ${verdict(met).padEnd(13)} ${what}: ${figure}`);
  }
}
