// How long the host's main thread stands still while another program fills
// the same disk: a running timer (its heartbeat saves every five seconds)
// beside `dd … conv=fsync` writing a large file. The main thread's state is
// sampled every 2 ms from /proc: it counts as stalled while it runs, waits on
// the disk (D), or sleeps anywhere but in its loop's poll (a lock, a
// futex; bench/support/threadStalls.mjs). The longest such stretch is what
// the user sees as a frozen window.
//
//   node measure.mjs <automation build> [<baseline automation build>]
//     QUILLMET_BENCH_DD_MB        megabytes dd writes (default 2048)
//     QUILLMET_BENCH_ROUNDS       runs per build, interleaved (default 1)
//     QUILLMET_BENCH_SESSIONS     sessions in the document (default 0)
import { spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { programPid, startQuillmet } from "../../tests/e2e/support/quillmet.mjs";
import { documentWithSessions } from "../support/documents.mjs";
import { startTimer } from "../support/program.mjs";
import { longestStretch, sample } from "../support/threadStalls.mjs";

const [current, baseline] = process.argv.slice(2);
const megabytes = Number(process.env.QUILLMET_BENCH_DD_MB ?? 2048);
const rounds = Number(process.env.QUILLMET_BENCH_ROUNDS ?? 1);
const sessions = Number(process.env.QUILLMET_BENCH_SESSIONS ?? 0);
const sampleMs = 2;
// After dd ends, the sampling goes on this long: the writeback it started
// still holds the disk.
const afterMs = 3000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pause = new Int32Array(new SharedArrayBuffer(4));

function summarize(samples) {
  const span = samples.at(-1).at - samples[0].at;
  const step = span / (samples.length - 1);
  const waits = new Map();
  for (const { blocked, state, wchan } of samples) {
    if (!blocked) continue;
    const key = `${state} ${wchan || "?"}`;
    waits.set(key, (waits.get(key) ?? 0) + 1);
  }
  const topWaits = [...waits.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 3)
    .map(([key, count]) => `${key} ${(count * step).toFixed(0)} ms`)
    .join(", ");
  return {
    span,
    longest: longestStretch(samples, (sample) => sample.stalled),
    longestBlocked: longestStretch(samples, (sample) => sample.blocked),
    stalledShare: samples.filter((sample) => sample.stalled).length / samples.length,
    topWaits,
  };
}

async function measure(binary) {
  const files = sessions ? { "bin/data/quillmet.json": documentWithSessions(sessions) } : {};
  const app = await startQuillmet({ binary, files });
  const ddFile = join(app.work, "disk-stall.fill");
  try {
    await startTimer((source) => app.script("main", source));
    const pid = programPid(app.work);
    const thread = `/proc/${pid}/task/${pid}`;
    await sleep(2000);

    const dd = spawn(
      "dd",
      ["if=/dev/zero", `of=${ddFile}`, "bs=1M", `count=${megabytes}`, "conv=fsync"],
      { stdio: "ignore" },
    );
    let ddEnded = null;
    const ddDone = new Promise((resolve) =>
      dd.on("exit", () => {
        ddEnded = performance.now();
        resolve();
      }),
    );
    const samples = [];
    // Sampled in stretches of a quarter second without the event loop, so the
    // 2 ms steps keep their pace; between stretches dd's end can be heard.
    while (ddEnded === null || performance.now() - ddEnded < afterMs) {
      const stretchEnd = performance.now() + 250;
      while (performance.now() < stretchEnd) {
        samples.push(sample(thread));
        Atomics.wait(pause, 0, 0, sampleMs);
      }
      await new Promise((resolve) => setImmediate(resolve));
    }
    await ddDone;
    return summarize(samples);
  } finally {
    rmSync(ddFile, { force: true });
    await app.stop();
  }
}

const builds = [["after", current]];
if (baseline) builds.unshift(["before", baseline]);
const results = new Map(builds.map(([name]) => [name, []]));
for (let round = 0; round < rounds; round++) {
  for (const [name, binary] of builds) results.get(name).push(await measure(binary));
}

console.log(
  `host main thread beside dd of ${megabytes} MB with conv=fsync, a running timer, ` +
    `${sessions} sessions, sampled every ${sampleMs} ms`,
);
console.log(
  "longest stall: running, runnable or blocked (on CPU / waiting for a CPU / blocked ms);" +
    " longest blocked: on the disk (D) or a lock, not in the loop's poll",
);
console.log(
  "build   run  span s   longest stall ms  (cpu/queue/blocked)   longest blocked ms  (began in)" +
    "   stalled %   blocked in",
);
const ms = (value) => value.toFixed(0);
for (const [name] of builds) {
  results.get(name).forEach((run, index) => {
    const { longest, longestBlocked } = run;
    console.log(
      `${name.padEnd(7)} ${String(index + 1).padStart(3)}  ${(run.span / 1000).toFixed(1).padStart(6)}` +
        `   ${ms(longest.length).padStart(8)}  (${ms(longest.cpu)}/${ms(longest.runWait)}/${ms(longest.blocked)})` +
        `   ${ms(longestBlocked.length).padStart(8)}  (${longestBlocked.began ?? "-"})` +
        `   ${(run.stalledShare * 100).toFixed(1).padStart(6)}   ${run.topWaits || "-"}`,
    );
  });
}
