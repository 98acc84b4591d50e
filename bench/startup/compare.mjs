// Two builds of Quillmet set against each other in one run, before and
// after a change: each started as users start it, with the default document
// and with each history size (QUILLMET_BENCH_SIZES), in turn, the order of
// the two builds swapped from one run to the next. This machine's speed
// drifts by a fifth from minute to minute, more than most changes move the
// figures; the medians of the differences between the two builds within a
// run are what drift does not reach. A floor program (a bare WebKitGTK
// window showing a small page the same way), when given, starts in every run
// too: each build's default start is then told as a multiple of it, against
// the target. Run inside a desktop (startup-compare.sh does).
//
//   node --experimental-websocket compare.mjs <before> <after> [floor]
import { documentWithSessions } from "../support/documents.mjs";
import { idleMs, measureDirect, median } from "./launches.mjs";

const builds = [
  ["before", process.argv[2]],
  ["after", process.argv[3]],
];
const floor = process.argv[4] || null;
/** The most a default start may take, as a multiple of the floor's. */
const floorTarget = 1.2;
const runs = Number(process.env.QUILLMET_BENCH_RUNS ?? 10);
const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "25000,100000")
  .split(",")
  .map((text) => Number(text.trim()))
  .filter((count) => Number.isInteger(count) && count > 0);
const documents = [
  { label: "default", text: null },
  ...sizes.map((count) => ({
    label: count.toLocaleString("en"),
    text: documentWithSessions(count),
  })),
];

// results[build][document][run]
const results = builds.map(() => documents.map(() => []));
// floorResults[run]
const floorResults = [];
for (let run = 0; run < runs; run++) {
  const order = run % 2 === 0 ? [0, 1] : [1, 0];
  if (floor && run % 2 === 1) floorResults.push(await measureDirect(floor, null));
  for (const build of order) {
    for (const [at, document] of documents.entries()) {
      results[build][at].push(await measureDirect(builds[build][1], document.text));
    }
  }
  if (floor && run % 2 === 0) floorResults.push(await measureDirect(floor, null));
}

const show = (value, digits = 0) => (value === null ? "n/a" : value.toFixed(digits));
// Within each run, a figure against the same build's default document.
const perRun = (build, at, key, against) =>
  results[build][at].map((result, run) => {
    const base = results[build][0][run][key];
    return result[key] === null || base === null ? null : against(result[key], base);
  });

console.log(
  `${runs} runs, each build in turn; on screen in ms from the process start, ` +
    `PSS ${idleMs / 1000} s after; medians`,
);
for (const [build, [name]] of builds.entries()) {
  const figures = documents.map((document, at) => {
    const onScreen = median(results[build][at].map((result) => result.onScreenMs));
    const pss = median(results[build][at].map((result) => result.pssMiB));
    if (at === 0) return `default ${show(onScreen)} ms, PSS ${show(pss)} MiB`;
    const ratio = median(perRun(build, at, "onScreenMs", (value, base) => value / base));
    const added = median(perRun(build, at, "pssMiB", (value, base) => value - base));
    const sign = added !== null && added >= 0 ? "+" : "";
    return (
      `${document.label} ${show(onScreen)} ms (${show(ratio, 2)}× default), ` +
      `PSS ${sign}${show(added)} MiB`
    );
  });
  console.log(`${name.padEnd(7)}${figures.join(" | ")}`);
}
const differences = documents.map((document, at) => {
  const paired = (key) =>
    median(results[1][at].map((after, run) => {
      const before = results[0][at][run][key];
      return after[key] === null || before === null ? null : after[key] - before;
    }));
  return `${document.label} ${show(paired("onScreenMs"))} ms, ${show(paired("pssMiB"))} MiB`;
});
console.log(`after − before, paired within each run: ${differences.join(" | ")}`);
if (floor) {
  const floorOnScreen = median(floorResults.map((result) => result.onScreenMs));
  const floorPss = median(floorResults.map((result) => result.pssMiB));
  console.log(
    `floor   default ${show(floorOnScreen)} ms, PSS ${show(floorPss)} MiB; ` +
      `window mapped ${show(median(floorResults.map((result) => result.hostReadyMs)))} ms`,
  );
  for (const [build, [name]] of builds.entries()) {
    const ratio = median(
      results[build][0].map((result, run) => {
        const base = floorResults[run].onScreenMs;
        return result.onScreenMs === null || base === null ? null : result.onScreenMs / base;
      }),
    );
    const mapped = median(results[build][0].map((result) => result.hostReadyMs));
    const verdict = ratio !== null && ratio <= floorTarget ? "met" : "not met";
    console.log(
      `${name.padEnd(7)}default on screen ${show(ratio, 2)}× the floor (target ≤ ${floorTarget}×: ` +
        `${verdict}); window mapped ${show(mapped)} ms`,
    );
  }
  console.log(
    `floor on screen, each run: ${floorResults.map((result) => show(result.onScreenMs)).join(" ")}`,
  );
}
for (const [build, [name]] of builds.entries()) {
  console.log(
    `${name} on screen, each run: ` +
      documents
        .map((document, at) =>
          `${document.label} ${results[build][at].map((result) => show(result.onScreenMs)).join(" ")}`,
        )
        .join(" | "),
  );
}
process.exit(0);
