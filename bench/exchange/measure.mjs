// What an export, an import and an emptied history cost in the running
// program with a long history: the time each takes, the longest stall of the
// host's and the page's main threads meanwhile, and the peak memory of each
// process above what it held before.
//
// Per build and size one program is started with `size` sessions; after the
// history has loaded, the settings' data tab is opened and each round runs,
// through the page's own buttons and the real native dialogs:
//
// - export: "Exportar JSON" and a path typed into the save dialog; timed
//   from the dialog's Return until the page tells the file was written;
// - empty: "Vaciar sesiones" and yes; timed from the yes until the page
//   tells the history was emptied;
// - import: "Reemplazar Todo", yes, the round's export chosen in the open
//   dialog; timed from the dialog's Return until the page tells the import
//   was saved (its reload is sampled as well, and "history back" is the time
//   until the whole history shows again).
//
// Each is sampled every 2 ms from its start until both main threads are quiet
// again (2 s without a stall of 50 ms), the memory (RSS) every 20 ms. The
// floor of an import: JSON.parse of the exported file, its text written
// again and fsync'd in the same folder, the median of three.
//
// The targets printed at the end, at 100,000 sessions: no stall over 50 ms
// in either main thread during any of the three, the import within twice its
// floor, and each process's peak memory above its start within twice the
// exported document's size.
//
//   node measure.mjs <automation build> [<baseline automation build>]
//     QUILLMET_BENCH_SIZES   session counts (default 100000)
//     QUILLMET_BENCH_ROUNDS  rounds per program run (default 3)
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
import {
  clickByTextScript,
  desktopEnvironment,
  noticeScript,
  visibleWindows,
} from "../../tests/e2e/support/desktopTools.mjs";
import { answerYes, chooseInFileDialog } from "../../tests/e2e/support/fileDialogs.mjs";
import { pageReadyScript, programPid, startQuillmet } from "../../tests/e2e/support/quillmet.mjs";
import { until } from "../../tests/e2e/support/waiting.mjs";
import { documentWithSessions } from "../support/documents.mjs";
import { mainPageProcess, median } from "../support/program.mjs";
import { longestStretch, startSampler } from "../support/threadStalls.mjs";

const [current, baseline] = process.argv.slice(2);
const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "100000").split(",").map(Number);
const rounds = Number(process.env.QUILLMET_BENCH_ROUNDS ?? 3);
const longStallMs = 50;
const windowMs = 180_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const progress = (text) =>
  process.stderr.write(`${new Date().toISOString().slice(11, 19)} exchange: ${text}\n`);

const rss = (pid) => {
  try {
    const found = /^VmRSS:\s*(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
    return found ? Number(found[1]) * 1024 : NaN;
  } catch {
    return NaN;
  }
};

/**
 * Samples both main threads and both processes' memory while `body()` runs
 * and until both threads have been quiet for 2 s; answers the figures from
 * the moment `body` marks with `start()` (the dialog's answer).
 */
async function sampled(context, body) {
  const { host, page } = context;
  const threads = { host: `/proc/${host}/task/${host}` };
  if (page) threads.page = `/proc/${page}/task/${page}`;
  const base = { host: rss(host), page: page ? rss(page) : NaN };
  const peak = { ...base };
  const memoryPoll = setInterval(() => {
    peak.host = Math.max(peak.host, rss(host));
    if (page) peak.page = Math.max(peak.page, rss(page));
  }, 20);
  const sampler = await startSampler({ threads, longMs: longStallMs });
  let from = Date.now();
  let answer;
  try {
    answer = await body(() => (from = Date.now()));
    const began = Date.now();
    while (
      Date.now() - Math.max(answer.doneAt ?? began, sampler.lastLongStall()) < 2000 &&
      Date.now() - began < windowMs
    ) {
      await sleep(100);
    }
  } finally {
    clearInterval(memoryPoll);
  }
  const { samples } = await sampler.stop();
  const after = (list) => (list ?? []).filter((sample) => sample.at >= from);
  const stall = (list) => (list.length ? longestStretch(list, (s) => s.stalled).length : NaN);
  return {
    took: answer.doneAt - from,
    hostStall: stall(after(samples.host)),
    pageStall: stall(after(samples.page)),
    hostPeak: peak.host - base.host,
    pagePeak: peak.page - base.page,
    ...answer.extra,
  };
}


async function noticeStarting(app, prefix) {
  const text = await until(
    `a notice "${prefix}…"`,
    async () => {
      const shown = await app.script("main", noticeScript);
      return shown.includes(prefix) ? shown : null;
    },
    windowMs,
  );
  return { text, at: Date.now() };
}



const click = (app, selector, text) =>
  until(`"${text}"`, () => app.script("main", clickByTextScript(selector, text)), windowMs);

const wholeHistoryScript = `
  const goal = document.querySelector('[role="progressbar"][aria-label="Meta Diaria"]');
  return goal !== null && goal.getAttribute("aria-busy") !== "true";`;

async function openDataTab(app) {
  await click(app, "nav button", "Ajustes");
  await click(app, '[role="tab"]', "Datos & Respaldo");
  await until(
    "the data tab",
    () =>
      app.script(
        "main",
        `return [...document.querySelectorAll("button")].some((button) =>
           button.textContent.trim() === "Vaciar sesiones");`,
      ),
    windowMs,
  );
}

// A notice stays for seconds: the page is reloaded between rounds' steps
// anyway, so each step waits for its own words.
async function exportRound(app, context, environment, path) {
  await click(app, "label", "JSON Completo");
  return sampled(context, async (start) => {
    await click(app, "button", "Exportar JSON");
    await chooseInFileDialog(environment, "^Exportar datos de Quillmet \\(JSON\\)$", path);
    start();
    const shown = await noticeStarting(app, "Archivo exportado con éxito");
    return { doneAt: shown.at };
  });
}

async function emptyRound(app, context, environment) {
  return sampled(context, async (start) => {
    const before = visibleWindows(environment, "^Quillmet$");
    await click(app, "button", "Vaciar sesiones");
    await answerYes(environment, before);
    start();
    const shown = await noticeStarting(app, "Historial de sesiones vaciado.");
    return { doneAt: shown.at };
  });
}

async function importRound(app, context, environment, path) {
  await click(app, "label", "Sobreescribe todos los datos");
  // Gone with the page once it reloads.
  await app.script("main", "window.__exchangeBench = true;");
  let started = 0;
  const figures = await sampled(context, async (start) => {
    const before = visibleWindows(environment, "^Quillmet$");
    await click(app, "button", "Seleccionar archivo para importar");
    await answerYes(environment, before);
    await chooseInFileDialog(
      environment,
      "^Importar datos a Quillmet \\(Reemplazar Todo\\)$",
      path,
    );
    start();
    started = Date.now();
    const shown = await noticeStarting(app, "Datos importados con éxito");
    return { doneAt: shown.at };
  });
  // The page reloads after the import and loads the stored document again.
  await until(
    "the reloaded page",
    () =>
      app.script(
        "main",
        `if (window.__exchangeBench) return false;
         ${pageReadyScript}`,
      ),
    windowMs,
  );
  await click(app, "nav button", "Temporizador");
  await until("the whole history again", () => app.script("main", wholeHistoryScript), windowMs);
  figures.historyBack = Date.now() - started;
  return figures;
}

/** JSON.parse of the file, its text written again and fsync'd: the median of three. */
function importFloor(path) {
  const times = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    const copy = `${path}.floor`;
    execFileSync("sync");
    const began = performance.now();
    const text = JSON.stringify(JSON.parse(readFileSync(path, "utf8")), null, 2);
    const fd = openSync(copy, "w");
    try {
      writeSync(fd, text);
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    times.push(performance.now() - began);
    rmSync(copy, { force: true });
  }
  return median(times);
}

let running = null;
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.once(signal, () => {
    Promise.resolve(running?.stop()).finally(() => process.exit(130));
  });
}

async function measure(binary, size) {
  progress(`${binary} at ${size} sessions`);
  const run = { exports: [], empties: [], imports: [], step: "the start" };
  let app;
  try {
    app = await startQuillmet({
      binary,
      files: { "bin/data/quillmet.json": documentWithSessions(size) },
    });
    running = app;
    await app.driver.manage().setTimeouts({ script: windowMs });
    const host = programPid(app.work);
    const environment = desktopEnvironment(app.work);
    await until("the page", () => app.script("main", pageReadyScript), windowMs);
    await until("the whole history", () => app.script("main", wholeHistoryScript), windowMs);
    // The decorative background stops with the window's focus, so that the
    // page's figures are the operations' own.
    await app.script("main", `window.dispatchEvent(new Event("blur"));`);
    const context = { host, page: await mainPageProcess(app, host) };
    for (let round = 1; round <= rounds; round++) {
      const path = join(app.work, `copia-${round}.json`);
      await openDataTab(app);
      run.step = `the export of round ${round}`;
      run.exports.push(await exportRound(app, context, environment, path));
      run.exportBytes = statSync(path).size;
      run.step = `the emptied history of round ${round}`;
      run.empties.push(await emptyRound(app, context, environment));
      run.step = `the import of round ${round}`;
      run.imports.push(await importRound(app, context, environment, path));
      await app.script("main", `window.dispatchEvent(new Event("blur"));`);
      if (round === 1) run.floor = importFloor(path);
    }
  } catch (error) {
    run.failure = `stopped during ${run.step}: ${error?.message ?? error}`;
    progress(`${run.failure}\n${error?.stack ?? error}`);
  } finally {
    running = null;
    await app?.stop();
  }
  return run;
}

const builds = baseline
  ? [
      ["before", baseline],
      ["after", current],
    ]
  : [["build", current]];
const results = new Map();
for (const size of sizes) {
  for (const [name, binary] of builds) results.set(`${name}/${size}`, await measure(binary, size));
}

const mib = (bytes) => bytes / 2 ** 20;
const shown = (value, digits = 0) => (Number.isFinite(value) ? value.toFixed(digits) : "-");
const range = (values, digits = 0) => {
  const present = values.filter((value) => Number.isFinite(value));
  if (!present.length) return "-";
  const low = Math.min(...present).toFixed(digits);
  const high = Math.max(...present).toFixed(digits);
  const middle = median(present).toFixed(digits);
  return low === high ? middle : `${middle} (${low}-${high})`;
};
const row = (label, cells) => `  ${label.padEnd(30)}${cells.map((cell) => cell.padStart(24)).join("")}`;

console.log(
  `export, emptied history and import in the running program: ${rounds} round(s) per build and size,` +
    " medians (low-high); ms unless said",
);
for (const size of sizes) {
  const runs = builds.map(([name]) => results.get(`${name}/${size}`));
  console.log("");
  console.log(
    `== ${size} sessions: export ${runs.map((run) => shown(mib(run.exportBytes), 1)).join(" / ")} MiB,` +
      ` import floor (parse + write + fsync) ${runs.map((run) => shown(run.floor)).join(" / ")} ms`,
  );
  console.log(row("", builds.map(([name]) => name)));
  for (const [list, title] of [
    ["exports", "export"],
    ["empties", "empty history"],
    ["imports", "import"],
  ]) {
    const figure = (key, digits = 0, scale = (value) => value) =>
      runs.map((run) => range(run[list].map((entry) => scale(entry[key])), digits));
    console.log(row(`${title}: took`, figure("took")));
    if (list === "imports") console.log(row("  history back after", figure("historyBack")));
    console.log(row("  host longest stall", figure("hostStall")));
    console.log(row("  page longest stall", figure("pageStall")));
    console.log(row("  host peak MiB above start", figure("hostPeak", 0, mib)));
    console.log(row("  page peak MiB above start", figure("pagePeak", 0, mib)));
  }
  builds.forEach(([name], index) => {
    if (runs[index].failure) console.log(`  ${name}: ${runs[index].failure}`);
  });
}

console.log("");
console.log("targets");
for (const [name] of builds) {
  const big = results.get(`${name}/100000`);
  console.log(`  ${name}`);
  if (!big) {
    console.log("    not measured  100,000 sessions: not in QUILLMET_BENCH_SIZES");
    continue;
  }
  const worst = (list, key) => Math.max(...big[list].map((entry) => entry[key]));
  const verdict = (values, met) =>
    values.every((value) => Number.isFinite(value)) ? (met ? "met" : "NOT met") : "not measured";
  const line = (met, what) => console.log(`    ${met.padEnd(13)} ${what}`);
  for (const [list, title] of [
    ["exports", "export"],
    ["imports", "import"],
    ["empties", "emptied history"],
  ]) {
    const host = worst(list, "hostStall");
    const page = worst(list, "pageStall");
    line(
      verdict([host, page], host <= longStallMs && page <= longStallMs),
      `100,000: ${title}, no stall over ${longStallMs} ms (host / page, worst round): ${shown(host)} / ${shown(page)} ms`,
    );
    const hostPeak = worst(list, "hostPeak");
    const pagePeak = worst(list, "pagePeak");
    const twice = 2 * big.exportBytes;
    line(
      verdict([hostPeak, pagePeak, twice], hostPeak <= twice && pagePeak <= twice),
      `100,000: ${title}, peak memory within 2x the document (host / page, worst): ` +
        `${shown(mib(hostPeak))} / ${shown(mib(pagePeak))} MiB, 2x ${shown(mib(twice))} MiB`,
    );
  }
  const took = median(big.imports.map((entry) => entry.took));
  line(
    verdict([took, big.floor], took <= 2 * big.floor),
    `100,000: import within 2x its floor: ${shown(took)} ms, 2x floor ${shown(2 * big.floor)} ms`,
  );
}
