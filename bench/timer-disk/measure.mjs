// What a running pomodoro costs the disk and the host's main thread, at the
// default document and at 10,000, 25,000 and 100,000 sessions: the bytes the
// host process writes per minute (write_bytes of /proc/<pid>/io, which counts
// what reaches the disk's queue, fsyncs and all) and, around each heartbeat
// save, how long the host's main thread is busy (sampled every few
// milliseconds: running or waiting on the disk) and its CPU time. The main
// window is minimized, so the page does nothing else.
//
// A save is seen when the data file or the timer file beside it changes. Its
// cost is the thread's time from one second before that change to 300 ms
// after it, less the same stretch two seconds later, when no save runs.
//
//   node measure.mjs <automation build> [<baseline automation build>]
//     QUILLMET_BENCH_SECONDS  seconds measured per run (default 60)
//     QUILLMET_BENCH_ROUNDS   runs per document and build, interleaved (default 1)
//     QUILLMET_BENCH_SIZES    session counts (default 0,10000,25000,100000)
import { execFileSync } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { programPid, startQuillmet } from "../../tests/e2e/support/quillmet.mjs";
import { documentWithSessions } from "../support/documents.mjs";
import { startTimer } from "../support/program.mjs";

const [current, baseline] = process.argv.slice(2);
const seconds = Number(process.env.QUILLMET_BENCH_SECONDS ?? 60);
const rounds = Number(process.env.QUILLMET_BENCH_ROUNDS ?? 1);
const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "0,10000,25000,100000")
  .split(",")
  .map(Number);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const sampleMs = 3;

function writeBytes(pid) {
  const io = readFileSync(`/proc/${pid}/io`, "utf8");
  return Number(/write_bytes:\s*(\d+)/.exec(io)[1]);
}

function modified(path) {
  try {
    return statSync(path).mtimeMs;
  } catch {
    return 0;
  }
}

const median = (values) => {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function measure(binary, sessions) {
  const files = sessions ? { "bin/data/quillmet.json": documentWithSessions(sessions) } : {};
  const app = await startQuillmet({ binary, files });
  try {
    await startTimer((source) => app.script("main", source));
    await app.script(
      "main",
      `return window.webkit.messageHandlers.quillmet.postMessage({cmd: "minimize_window", args: {}});`,
    );
    const pid = programPid(app.work);
    const thread = `/proc/${pid}/task/${pid}`;
    const watched = ["quillmet.json", "quillmet.timer.json"].map((name) =>
      join(app.dataFolder, name),
    );
    // The document this run began with was just written by the harness: its
    // bytes reach the disk first, so that no save waits behind them.
    execFileSync("sync");
    await sleep(3000);

    // [time, CPU ns, busy] every few milliseconds, and the times a file changed.
    const samples = [];
    const saves = [];
    let stamps = watched.map(modified);
    const bytesBefore = writeBytes(pid);
    const begin = Date.now();
    while (Date.now() - begin < seconds * 1000) {
      const state = readFileSync(`${thread}/stat`, "utf8").split(")").pop().trim()[0];
      const cpu = Number(readFileSync(`${thread}/schedstat`, "utf8").split(" ")[0]);
      samples.push([Date.now(), cpu, state === "R" || state === "D" ? 1 : 0]);
      const now = watched.map(modified);
      if (now.some((stamp, index) => stamp !== stamps[index])) saves.push(Date.now());
      stamps = now;
      await sleep(sampleMs);
    }
    const end = Date.now();
    const written = writeBytes(pid) - bytesBefore;

    const within = (from, to) => samples.filter(([at]) => at >= from && at < to);
    const stretch = (from, to) => {
      const inside = within(from, to);
      if (inside.length < 2) return { busy: 0, cpu: 0 };
      const step = (inside.at(-1)[0] - inside[0][0]) / (inside.length - 1);
      return {
        busy: inside.reduce((sum, sample) => sum + sample[2], 0) * step,
        cpu: (inside.at(-1)[1] - inside[0][1]) / 1e6,
      };
    };
    const costs = saves
      .filter((at) => at >= begin + 1000 && at <= end - 3300)
      .map((at) => {
        const save = stretch(at - 1000, at + 300);
        const quiet = stretch(at + 2000, at + 3300);
        return { busy: save.busy - quiet.busy, cpu: save.cpu - quiet.cpu };
      });
    return {
      megabytesPerMinute: (written / 1e6) * (60_000 / (end - begin)),
      busyMs: median(costs.map((cost) => cost.busy)),
      cpuMs: median(costs.map((cost) => cost.cpu)),
      saves: costs.length,
    };
  } finally {
    await app.stop();
  }
}

const builds = [["after", current]];
if (baseline) builds.unshift(["before", baseline]);
const results = new Map();
for (let round = 0; round < rounds; round++) {
  for (const sessions of sizes) {
    for (const [name, binary] of builds) {
      const key = `${name}/${sessions}`;
      if (!results.has(key)) results.set(key, []);
      results.get(key).push(await measure(binary, sessions));
    }
  }
}

console.log(
  `host cost of a running timer (minimized, ${seconds} s a run, ${rounds} run(s) each, medians)`,
);
console.log(
  "build   sessions   MB written/min  (× default)   main thread per save busy / CPU ms  (× default)",
);
for (const [name] of builds) {
  const summary = (sessions) => {
    const runs = results.get(`${name}/${sessions}`);
    return {
      megabytes: median(runs.map((run) => run.megabytesPerMinute)),
      busy: median(runs.map((run) => run.busyMs)),
      cpu: median(runs.map((run) => run.cpuMs)),
      saves: runs.reduce((sum, run) => sum + run.saves, 0),
    };
  };
  const base = summary(sizes[0]);
  for (const sessions of sizes) {
    const figures = summary(sessions);
    console.log(
      `${name.padEnd(7)} ${String(sessions).padStart(8)}   ${figures.megabytes.toFixed(2).padStart(10)}` +
        `  (${(figures.megabytes / base.megabytes).toFixed(2)}×)` +
        `   ${figures.busy.toFixed(1).padStart(7)} / ${figures.cpu.toFixed(1).padStart(6)}` +
        `  (${(figures.busy / Math.max(base.busy, 0.1)).toFixed(2)}× busy)  saves ${figures.saves}`,
    );
  }
}
