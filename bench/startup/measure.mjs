// Start-up cost of Quillmet against the same built page in a Chromium app
// window, in one run: from the process start to each phase, and the memory
// of the whole process tree once idle (see launches.mjs).
// Quillmet starts with the default document and with 10,000, 25,000 and
// 100,000 sessions (QUILLMET_BENCH_SIZES), once
// through WebDriver (the test build, whose page can be asked for its own
// timeline) and once as users start it (the program they run, started
// directly like Chromium, with no driver or inspector in it: its figures
// are the ones set against Chromium's). Run inside a desktop (startup.sh
// does).
//
//   node --experimental-websocket measure.mjs <automation build> <dist folder> [<program>]
import { documentWithSessions } from "../support/documents.mjs";
import {
  idleMs,
  measureChromium,
  measureDirect,
  measureQuillmet,
  median,
  serve,
} from "./launches.mjs";

const [binary, dist, program] = process.argv.slice(2);
const runs = Number(process.env.QUILLMET_BENCH_RUNS ?? 5);

const phases = [
  ["hostReadyMs", "host ready"],
  ["webProcessMs", "web process"],
  ["scriptRunningMs", "script"],
  ["documentLoadedMs", "document"],
  ["onScreenMs", "on screen"],
];

function report(name, results) {
  const figures = {};
  for (const key of [
    ...phases.map(([key]) => key),
    "firstPaintMs",
    "rssMiB",
    "pssMiB",
  ]) {
    figures[key] = median(results.map((result) => result[key]));
  }
  const show = (value, unit) =>
    value === null ? "n/a" : `${value.toFixed(0)} ${unit}`;
  console.log(
    `${name.padEnd(20)}` +
      phases
        .map(([key, label]) => ` ${label} ${show(figures[key], "ms")}`)
        .join(",") +
      `; first paint ${show(figures.firstPaintMs, "ms")}` +
      `; RSS ${show(figures.rssMiB, "MiB")}, PSS ${show(figures.pssMiB, "MiB")}`,
  );
  return figures;
}

const server = await serve(dist);
// The history sizes set against the default document; QUILLMET_BENCH_SIZES
// (comma-separated session counts) measures fewer of them.
const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "10000,25000,100000")
  .split(",")
  .map((text) => Number(text.trim()))
  .filter((count) => Number.isInteger(count) && count > 0);
const documents = sizes.map((count) => ({
  count,
  label: count.toLocaleString("en"),
  text: documentWithSessions(count),
}));
const quillmet = [];
const direct = [];
const chromium = [];
const quillmetLarge = documents.map(() => []);
const directLarge = documents.map(() => []);
const directRuns = program !== undefined;
// In turn, so a drift in the machine's speed reaches every column alike.
for (let run = 0; run < runs; run++) {
  if (directRuns) direct.push(await measureDirect(program, null));
  quillmet.push(await measureQuillmet(binary, null));
  chromium.push(await measureChromium(server));
  for (const [at, document] of documents.entries()) {
    if (directRuns) directLarge[at].push(await measureDirect(program, document.text));
    quillmetLarge[at].push(await measureQuillmet(binary, document.text));
  }
}
server.close();
console.log(
  `median of ${runs} runs each, ms from the process start; memory ${idleMs / 1000} s after`,
);
for (const document of documents) {
  const megabytes = Buffer.byteLength(document.text) / 1e6;
  console.log(`${document.label} sessions: data file ${megabytes.toFixed(1)} MB`);
}
const driven = report("Quillmet (WebDriver)", quillmet);
const drivenLarge = documents.map((document, at) =>
  report(`Quillmet ${document.label} (WD)`, quillmetLarge[at]),
);
const ours = directRuns ? report("Quillmet", direct) : driven;
const oursLarge = directRuns
  ? documents.map((document, at) => report(`Quillmet ${document.label}`, directLarge[at]))
  : drivenLarge;
const theirs = report("Chromium --app", chromium);
const ratio = (a, b) => (a === null || b === null ? "n/a" : (a / b).toFixed(2));
const ratios = (name, figures) =>
  console.log(
    `ratio ${name}/Chromium: on screen ${ratio(figures.onScreenMs, theirs.onScreenMs)}, ` +
      `RSS ${ratio(figures.rssMiB, theirs.rssMiB)}, PSS ${ratio(figures.pssMiB, theirs.pssMiB)}`,
  );
ratios("Quillmet", ours);
for (const [at, document] of documents.entries())
  ratios(`Quillmet ${document.label}`, oursLarge[at]);
if (directRuns) ratios("Quillmet (WebDriver)", driven);
// Each history against the default document of the same run: the time to
// the page on screen as a ratio, the memory as a ratio and as what it adds.
const more = (a, b) =>
  a === null || b === null ? "n/a" : `${a - b >= 0 ? "+" : ""}${(a - b).toFixed(0)} MiB`;
const againstDefault = (name, figures, base) =>
  console.log(
    `ratio ${name}/default document: on screen ${ratio(figures.onScreenMs, base.onScreenMs)}` +
      ` (${figures.onScreenMs === null ? "n/a" : figures.onScreenMs.toFixed(0)} ms against` +
      ` ${base.onScreenMs === null ? "n/a" : base.onScreenMs.toFixed(0)} ms),` +
      ` PSS ${ratio(figures.pssMiB, base.pssMiB)} (${more(figures.pssMiB, base.pssMiB)})`,
  );
for (const [at, document] of documents.entries())
  againstDefault(`Quillmet ${document.label}`, oursLarge[at], ours);
if (directRuns) {
  for (const [at, document] of documents.entries())
    againstDefault(`Quillmet ${document.label} (WD)`, drivenLarge[at], driven);
}
