// What the program benchmarks read of the running program: its processes,
// their start and CPU time, and a started timer.
import { readFileSync, readdirSync } from "node:fs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const clockTicks = 100;

/**
 * The fields of /proc/<pid>/stat after the command name, which may hold
 * spaces and parentheses itself: fields[0] is the state, fields[1] the
 * parent, fields[11] and [12] the user and system time in clock ticks,
 * fields[19] the start in clock ticks after boot. Throws when the process
 * is gone.
 */
export function statFields(pid) {
  return readFileSync(`/proc/${pid}/stat`, "utf8")
    .split(")")
    .pop()
    .trim()
    .split(" ");
}

/** The process's own CPU time so far (user and system), in clock ticks. */
export function cpuTicks(pid) {
  const fields = statFields(pid);
  return Number(fields[11]) + Number(fields[12]);
}

/**
 * Process start as milliseconds since the epoch (10 ms resolution): its
 * start in clock ticks after boot, set against the uptime read at a known
 * moment.
 */
export function startedAt(pid) {
  const fields = statFields(pid);
  const now = Date.now();
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return now - (uptime - Number(fields[19]) / clockTicks) * 1000;
}

/** The process ids of `root` and all its descendants, read from /proc. */
export function processTree(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), Number(statFields(entry)[1]));
    } catch {
      // gone
    }
  }
  const members = new Set([root]);
  for (let changed = true; changed; ) {
    changed = false;
    for (const [pid, parent] of parents) {
      if (members.has(parent) && !members.has(pid)) {
        members.add(pid);
        changed = true;
      }
    }
  }
  return [...members];
}

/**
 * Starts the timer through the main page's start button. A click before the
 * document has loaded starts nothing, so it clicks until the button is
 * pressed (the timer runs). `runScript` runs a script in the main page and
 * answers its result.
 */
export async function startTimer(runScript) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const started = await runScript(
      `if (document.querySelector('button[data-timer-main-control][aria-pressed="true"]')) return true;
       document.querySelector('button[data-timer-main-control][aria-pressed="false"]')?.click();
       return false;`,
    );
    if (started) return;
    if (Date.now() > deadline) throw new Error("no start button");
    await sleep(200);
  }
}

/** The middle of the finite values, NaN when there is none. */
export function median(values) {
  const present = values.filter((value) => Number.isFinite(value));
  if (!present.length) return NaN;
  const sorted = [...present].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const comm = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
};
const threadCpu = (pid) =>
  Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, "utf8").split(" ")[0]);

/**
 * The web process that runs the main window's page. With more than one, the
 * one whose main thread works while the main page runs a busy loop.
 */
export async function mainPageProcess(app, host) {
  const candidates = processTree(host).filter((pid) => comm(pid).startsWith("WebKitWebProces"));
  if (candidates.length <= 1) return candidates[0] ?? null;
  const before = candidates.map(threadCpu);
  await app.script("main", "const end = Date.now() + 400; while (Date.now() < end);");
  const worked = candidates.map((pid, index) => threadCpu(pid) - before[index]);
  return candidates[worked.indexOf(Math.max(...worked))];
}
