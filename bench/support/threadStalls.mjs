// How long a thread of the running program stands still, read from /proc.
// A thread's state is sampled every 2 ms: it counts as stalled while it runs
// (or waits for a CPU), waits on the disk (D), or sleeps anywhere but in its
// main loop's poll (a lock, a futex). The longest such stretch is what the
// user sees as a frozen window.
//
// `startSampler` does the sampling on a worker thread, so that the
// benchmark's own waits (WebDriver calls, timers) neither hold the 2 ms pace
// nor are held by it; the same file is the worker.
import { readFileSync, statSync } from "node:fs";
import { Worker, isMainThread, parentPort, workerData } from "node:worker_threads";

// Where an idle GLib main loop sleeps: by the kernel function it waits in,
// or, when the kernel gives none (wchan "0"), by the system call it is in
// (poll, select, epoll_wait, pselect6, ppoll, epoll_pwait, epoll_pwait2).
const idleWaits = /poll|select|epoll/;
const idleCalls = new Set([7, 23, 232, 270, 271, 281, 441]);

/** One sample of the thread at /proc/<pid>/task/<tid>. */
export function sample(thread) {
  const state = readFileSync(`${thread}/stat`, "utf8").split(")").pop().trim()[0];
  let wchan = "";
  try {
    wchan = readFileSync(`${thread}/wchan`, "utf8");
  } catch {
    // not readable here: the state alone decides
  }
  let call = NaN;
  try {
    call = Number(readFileSync(`${thread}/syscall`, "utf8").split(" ")[0]);
  } catch {
    // not readable here
  }
  if (!/^[a-z_]/.test(wchan) && Number.isInteger(call)) wchan = `call ${call}`;
  // Time on a CPU and time runnable but waiting for one, in nanoseconds.
  const [cpu, runWait] = readFileSync(`${thread}/schedstat`, "utf8").split(" ").map(Number);
  const idle = idleWaits.test(wchan) || idleCalls.has(call);
  const blocked = state === "D" || (state === "S" && !idle);
  const stalled = state === "R" || blocked;
  return { at: performance.now(), stalled, blocked, state, wchan, cpu, runWait };
}

/**
 * The longest stretch of samples that meet the test, with what it was made
 * of; `began` and `ended` are the `at` of its first and last sample.
 */
export function longestStretch(samples, test) {
  let best = { length: 0 };
  let from = null;
  for (let index = 0; index < samples.length; index++) {
    const inside = test(samples[index]);
    if (inside && from === null) from = index;
    if ((!inside || index === samples.length - 1) && from !== null) {
      const first = samples[from];
      const last = samples[index];
      const length = last.at - first.at;
      if (length > best.length) {
        const cpu = (last.cpu - first.cpu) / 1e6;
        const runWait = (last.runWait - first.runWait) / 1e6;
        best = {
          length,
          cpu,
          runWait,
          blocked: Math.max(0, length - cpu - runWait),
          began: `${first.state} ${first.wchan || "?"}`,
          from: first.at,
          to: last.at,
        };
      }
      from = null;
    }
  }
  return best;
}

/** The stretches of samples that meet the test, as [from, to] of their `at`. */
export function stretches(samples, test) {
  const found = [];
  let from = null;
  for (let index = 0; index < samples.length; index++) {
    const inside = test(samples[index]);
    if (inside && from === null) from = index;
    if ((!inside || index === samples.length - 1) && from !== null) {
      found.push([samples[from].at, samples[index].at]);
      from = null;
    }
  }
  return found;
}

/**
 * Starts sampling (answered once the first samples are taken), every `stepMs`, the threads of `threads` ({ name: path of
 * /proc/<pid>/task/<tid> }) and the identity of the files of `files` ({ name:
 * path }: when its inode, size or modification time changes, a file counts as
 * written). `stop()` answers { samples: { name: [sample…] }, writes: { name:
 * [time…] } }, where every time is milliseconds since the epoch; a thread
 * that is gone meanwhile keeps the samples taken before. While it runs,
 * `lastLongStall()` answers the latest time any of the threads was inside a
 * stall of `longMs` or more (0 while none was), and `lastWrite(name)` the
 * latest time that file was seen written (0 while it was not).
 */
export async function startSampler({ threads, files = {}, stepMs = 2, longMs = 50 }) {
  const control = new Int32Array(new SharedArrayBuffer(4));
  const threadNames = Object.keys(threads);
  const fileNames = Object.keys(files);
  const live = new Float64Array(new SharedArrayBuffer(8 * (threadNames.length + fileNames.length)));
  const worker = new Worker(new URL(import.meta.url), {
    workerData: { threads, files, stepMs, longMs, control, live },
  });
  // The worker's first message says it has taken its first samples: what
  // follows the start is seen from its beginning.
  let started;
  const ready = new Promise((resolve) => (started = resolve));
  const result = new Promise((resolve, reject) => {
    worker.on("message", (message) => (message === "ready" ? started() : resolve(message)));
    worker.once("error", (error) => {
      started();
      reject(error);
    });
  });
  await Promise.race([ready, result]);
  return {
    lastLongStall: () => Math.max(0, ...live.slice(0, threadNames.length)),
    lastWrite: (name) => live[threadNames.length + fileNames.indexOf(name)],
    async stop() {
      Atomics.store(control, 0, 1);
      Atomics.notify(control, 0);
      const answer = await result;
      await worker.terminate();
      return answer;
    },
  };
}

function identity(path) {
  try {
    const stat = statSync(path);
    return `${stat.ino}/${stat.size}/${stat.mtimeMs}`;
  } catch {
    return "missing";
  }
}

if (!isMainThread && workerData?.control) {
  const { threads, files, stepMs, longMs, control, live } = workerData;
  const threadNames = Object.keys(threads);
  const fileNames = Object.keys(files);
  // performance.now() counts from the worker's own start; its samples are
  // turned to times since the epoch, the page's and the benchmark's clock.
  const origin = performance.timeOrigin;
  const samples = Object.fromEntries(threadNames.map((name) => [name, []]));
  // Where each thread's current stall began, or null while it is idle.
  const stallFrom = Object.fromEntries(threadNames.map((name) => [name, null]));
  const gone = new Set();
  const writes = Object.fromEntries(Object.keys(files).map((name) => [name, []]));
  const known = Object.fromEntries(
    Object.entries(files).map(([name, path]) => [name, identity(path)]),
  );
  let told = false;
  while (Atomics.load(control, 0) === 0) {
    for (const [name, path] of Object.entries(threads)) {
      if (gone.has(name)) continue;
      try {
        const taken = sample(path);
        taken.at += origin;
        samples[name].push(taken);
        if (!taken.stalled) stallFrom[name] = null;
        else if (stallFrom[name] === null) stallFrom[name] = taken.at;
        else if (taken.at - stallFrom[name] >= longMs) live[threadNames.indexOf(name)] = taken.at;
      } catch {
        gone.add(name);
      }
    }
    for (const [name, path] of Object.entries(files)) {
      const now = identity(path);
      if (now !== known[name]) {
        known[name] = now;
        const at = origin + performance.now();
        writes[name].push(at);
        live[threadNames.length + fileNames.indexOf(name)] = at;
      }
    }
    if (!told) {
      parentPort.postMessage("ready");
      told = true;
    }
    Atomics.wait(control, 0, 0, stepMs);
  }
  parentPort.postMessage({ samples, writes });
}
