// Start-up cost of Quillmet against the same built page in a Chromium app
// window: time from process start to the page's first paint (and to the
// moment the page makes itself visible, where it does), and the memory of
// the whole process tree once idle. Run inside a desktop (startup.sh does).
//
//   node --experimental-websocket measure.mjs <automation build> <dist folder>
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(
  fileURLToPath(new URL("../../tests/e2e/", import.meta.url)),
);
const { Builder } = require("selenium-webdriver");

const [binary, dist] = process.argv.slice(2);
const runs = Number(process.env.QUILLMET_BENCH_RUNS ?? 5);
const idleMs = 5000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const clockTicks = 100;

// Process start as milliseconds since the epoch (10 ms resolution): its start
// in clock ticks after boot, set against the uptime read at a known moment.
function startedAt(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8")
    .split(")")
    .pop()
    .trim()
    .split(" ");
  const now = Date.now();
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return now - (uptime - Number(fields[19]) / clockTicks) * 1000;
}

function processTree(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, "utf8")
        .split(")")
        .pop()
        .trim()
        .split(" ");
      parents.set(Number(entry), Number(fields[1]));
    } catch {
      // gone
    }
  }
  const members = new Set([root]);
  for (let changed = true; changed;) {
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

// Resident (RSS) and proportional (PSS) memory of a process tree, in MiB.
function memory(root) {
  let rss = 0;
  let pss = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // gone or not ours
    }
  }
  return { rss: rss / 1024, pss: pss / 1024 };
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function freePort() {
  return new Promise((resolve) => {
    const server = createNetServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function findPid(name, after) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "utf8").trim() !== name) continue;
      const fields = readFileSync(`/proc/${entry}/stat`, "utf8")
        .split(")")
        .pop()
        .trim()
        .split(" ");
      if (Number(fields[1]) === after) return Number(entry);
    } catch {
      // gone
    }
  }
  return null;
}

const pageTimes = `
  const paint = {};
  for (const entry of performance.getEntriesByType("paint")) paint[entry.name] = entry.startTime;
  return {
    origin: performance.timeOrigin,
    firstPaint: paint["first-paint"] ?? null,
    firstContentfulPaint: paint["first-contentful-paint"] ?? null,
    visible: getComputedStyle(document.documentElement).visibility === "visible",
    now: performance.now(),
  };`;

async function measureQuillmet() {
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: "ignore",
  });
  try {
    for (let i = 0; i < 100; i++) {
      if (
        await fetch(`http://127.0.0.1:${port}/status`).then(
          (r) => r.ok,
          () => false,
        )
      )
        break;
      await sleep(50);
    }
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "quillmet",
        "webkitgtk:browserOptions": { binary, args: ["--automation"] },
      })
      .build();
    try {
      const pid = findPid("quillmet", driverProcess.pid);
      const start = startedAt(pid);
      let times;
      let visibleAt = null;
      const deadline = Date.now() + 10_000;
      do {
        times = await driver.executeScript(pageTimes);
        if (times.visible && visibleAt === null)
          visibleAt = times.origin + times.now;
        if (times.firstPaint !== null || times.firstContentfulPaint !== null) {
          if (visibleAt !== null || Date.now() > deadline - 7_000) break;
        }
        await sleep(10);
      } while (Date.now() < deadline);
      await sleep(idleMs);
      return summarise(start, times, visibleAt, memory(pid));
    } finally {
      await driver.quit().catch(() => undefined);
    }
  } finally {
    driverProcess.kill();
  }
}

function summarise(start, times, visibleAt, mem) {
  const paint = times.firstPaint ?? times.firstContentfulPaint;
  return {
    firstPaintMs: paint === null ? null : times.origin + paint - start,
    visibleMs: visibleAt === null ? null : visibleAt - start,
    rssMiB: mem.rss,
    pssMiB: mem.pss,
  };
}

function serve(folder) {
  const types = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".svg": "image/svg+xml",
  };
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    let file = join(folder, path === "/" ? "index.html" : path);
    let body;
    try {
      body = readFileSync(file);
    } catch {
      file = join(folder, "index.html");
      body = readFileSync(file);
    }
    response.writeHead(200, {
      "content-type": types[extname(file)] ?? "application/octet-stream",
    });
    response.end(body);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve(server)),
  );
}

async function cdpEvaluate(debugPort, expression) {
  let target;
  for (let i = 0; i < 200 && !target; i++) {
    try {
      const list = await (
        await fetch(`http://127.0.0.1:${debugPort}/json/list`)
      ).json();
      target = list.find((entry) => entry.type === "page");
    } catch {
      // not up yet
    }
    if (!target) await sleep(25);
  }
  if (!target) throw new Error("Chromium exposed no page");
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = reject;
  });
  const answer = new Promise((resolve) => {
    socket.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.id === 1) resolve(data.result?.result?.value);
    };
  });
  socket.send(
    JSON.stringify({
      id: 1,
      method: "Runtime.evaluate",
      params: { expression: `(() => {${expression}})()`, returnByValue: true },
    }),
  );
  const value = await answer;
  socket.close();
  return value;
}

async function measureChromium(server) {
  const profile = mkdtempSync(join(tmpdir(), "quillmet-bench-chromium-"));
  const debugPort = await freePort();
  const chromium = spawn(
    "chromium",
    [
      `--app=http://127.0.0.1:${server.address().port}/`,
      `--user-data-dir=${profile}`,
      `--remote-debugging-port=${debugPort}`,
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
      "--window-size=1100,720",
    ],
    { stdio: "ignore" },
  );
  try {
    const start = startedAt(chromium.pid);
    let times;
    const deadline = Date.now() + 10_000;
    do {
      times = await cdpEvaluate(debugPort, pageTimes);
      if (times?.firstPaint !== null && times?.firstPaint !== undefined) break;
      await sleep(10);
    } while (Date.now() < deadline);
    await sleep(idleMs);
    return summarise(
      start,
      times,
      times.visible ? times.origin + times.now : null,
      memory(chromium.pid),
    );
  } finally {
    // The browser's helpers write into the profile until they end too.
    const helpers = processTree(chromium.pid);
    chromium.kill();
    await new Promise((resolve) => chromium.once("exit", resolve));
    for (let i = 0; i < 100 && helpers.some(alive); i++) await sleep(50);
    for (const pid of helpers.filter(alive)) process.kill(pid, "SIGKILL");
    rmSync(profile, {
      recursive: true,
      force: true,
      maxRetries: 20,
      retryDelay: 100,
    });
  }
}

function median(values) {
  const known = values.filter((value) => value !== null).sort((a, b) => a - b);
  if (known.length === 0) return null;
  return known[Math.floor(known.length / 2)];
}

function report(name, results) {
  const figures = {};
  for (const key of ["firstPaintMs", "visibleMs", "rssMiB", "pssMiB"]) {
    figures[key] = median(results.map((result) => result[key]));
  }
  const show = (value, unit) =>
    value === null ? "n/a" : `${value.toFixed(0)} ${unit}`;
  console.log(
    `${name.padEnd(10)} first paint ${show(figures.firstPaintMs, "ms").padStart(8)}` +
      `  visible ${show(figures.visibleMs, "ms").padStart(8)}` +
      `  RSS ${show(figures.rssMiB, "MiB").padStart(8)}  PSS ${show(figures.pssMiB, "MiB").padStart(8)}`,
  );
  return figures;
}

const server = await serve(dist);
const quillmet = [];
const chromium = [];
for (let run = 0; run < runs; run++) {
  quillmet.push(await measureQuillmet());
  chromium.push(await measureChromium(server));
}
server.close();
console.log(
  `median of ${runs} runs each; memory ${idleMs / 1000} s after the first paint`,
);
const ours = report("Quillmet", quillmet);
const theirs = report("Chromium", chromium);
const ratio = (a, b) => (a === null || b === null ? "n/a" : (a / b).toFixed(2));
console.log(
  `ratio Quillmet/Chromium: first paint ${ratio(ours.firstPaintMs, theirs.firstPaintMs)}, ` +
    `RSS ${ratio(ours.rssMiB, theirs.rssMiB)}, PSS ${ratio(ours.pssMiB, theirs.pssMiB)}`,
);
