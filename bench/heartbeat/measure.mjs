// What one heartbeat save of a running pomodoro costs the page: the CPU of
// the web process's main thread (the page's thread) around each save, in the
// real program, with the main window minimized and hidden behind the mini
// window (where little else runs), with the default document and with
// 10,000 sessions in it.
//
// A save is seen when the data file changes. Its cost is the thread's CPU
// from 150 ms before that write to 650 ms after it (the page posts the save,
// the host writes the file, the answer comes back and the stores update),
// less the CPU of the same stretch two seconds later: the page ticks four
// times a second and its title changes once a second, so that stretch holds
// the same ticks without a save. The median over the saves is printed.
//
//   node measure.mjs <automation build>     (QUILLMET_BENCH_SECONDS, default 45)
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { startQuillmet } from "../../tests/e2e/support/quillmet.mjs";
import { documentWithSessions } from "../support/documents.mjs";
import { startTimer } from "../support/program.mjs";

const [binary] = process.argv.slice(2);
const seconds = Number(process.env.QUILLMET_BENCH_SECONDS ?? 45);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));


function processes() {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      found.push({
        pid: Number(entry),
        name: stat.slice(stat.indexOf("(") + 1, close),
        parent: Number(stat.slice(close + 2).split(" ")[1]),
        path: readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0],
      });
    } catch {
      // gone or not ours
    }
  }
  return found;
}

function webProcessOf(programPath) {
  const all = processes();
  const program = all.find((entry) => entry.path === programPath);
  const web = all.find(
    (entry) =>
      entry.parent === program?.pid && entry.name.startsWith("WebKitWebProces"),
  );
  if (!web) throw new Error("the program's web process was not found");
  return web.pid;
}

async function measure(label, files, command) {
  const app = await startQuillmet({ binary, files });
  try {
    await startTimer((source) => app.script("main", source));
    await app.script(
      "main",
      `return window.webkit.messageHandlers.quillmet.postMessage({cmd: ${JSON.stringify(command)}, args: {}});`,
    );
    const web = webProcessOf(join(app.work, "bin", "quillmet"));
    const schedstat = `/proc/${web}/task/${web}/schedstat`;
    const file = join(app.dataFolder, "quillmet.json");
    await sleep(3000);

    // CPU samples every few milliseconds, and the times the file changed.
    const samples = [];
    const writes = [];
    let modified = statSync(file).mtimeMs;
    const begin = Date.now();
    while (Date.now() - begin < seconds * 1000) {
      samples.push([
        Date.now(),
        Number(readFileSync(schedstat, "utf8").split(" ")[0]),
      ]);
      const now = statSync(file).mtimeMs;
      if (now !== modified) writes.push((modified = now));
      await sleep(5);
    }
    const cpuAt = (time) => {
      const after = samples.findIndex(([at]) => at >= time);
      if (after <= 0) return samples[Math.max(0, after)][1];
      const [t0, n0] = samples[after - 1];
      const [t1, n1] = samples[after];
      return n0 + ((n1 - n0) * (time - t0)) / Math.max(1, t1 - t0);
    };
    const cpuMs = (from, to) => (cpuAt(to) - cpuAt(from)) / 1e6;
    const end = samples.at(-1)[0];
    const costs = writes
      .filter((at) => at >= begin + 300 && at <= end - 2700)
      .map((at) => cpuMs(at - 150, at + 650) - cpuMs(at + 1850, at + 2650))
      .sort((a, b) => a - b);
    const median = costs.length
      ? costs[Math.floor(costs.length / 2)].toFixed(2)
      : "-";
    const total = (cpuMs(samples[0][0], end) / (end - samples[0][0])) * 1000;
    console.log(
      `${label.padEnd(38)} per save ${median.padStart(7)} ms (median of ${costs.length})` +
        `  page thread ${total.toFixed(1)} ms/s  saves seen ${writes.length} in ${seconds} s`,
    );
  } finally {
    await app.stop();
  }
}

console.log("page main-thread CPU of one heartbeat save");
const large = { "bin/data/quillmet.json": documentWithSessions(10_000) };
for (const [state, command] of [
  ["minimized", "minimize_window"],
  ["hidden (mini window)", "toggle_mini_mode"],
]) {
  await measure(`default document, ${state}`, {}, command);
  await measure(`10,000 sessions, ${state}`, large, command);
}
