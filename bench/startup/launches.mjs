// One start of Quillmet or of Chromium, timed from the process start to each
// phase (host ready: its window is mapped; web process started; page script
// running; document loaded; visible on screen: the page's pixels in the X
// server, watched by screen_watch.py), and the memory of the whole process
// tree once idle. Shared by measure.mjs and compare.mjs; run inside a
// desktop.
import { spawn } from "node:child_process";
import {
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { processTree, startedAt, statFields } from "../support/program.mjs";

const require = createRequire(
  fileURLToPath(new URL("../../tests/e2e/", import.meta.url)),
);

const watcherPath = fileURLToPath(new URL("screen_watch.py", import.meta.url));
/** How long after the page shows the memory is read. */
export const idleMs = 5000;
// Progress on standard error, for a run that stalls.
export const trace = (what) =>
  process.stderr.write(`${new Date().toISOString()} ${what}\n`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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
      if (Number(statFields(entry)[1]) === after) return Number(entry);
    } catch {
      // gone
    }
  }
  return null;
}

// Starts the screen watcher and resolves once it has read the empty screen;
// `result()` then gives the moments it saw.
async function watchScreen() {
  const watcher = spawn("/usr/bin/python3", [watcherPath, "20"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const seen = {};
  let text = "";
  let ready;
  const isReady = new Promise((resolve) => (ready = resolve));
  const ended = new Promise((resolve) => watcher.once("exit", resolve));
  watcher.stdout.on("data", (chunk) => {
    text += chunk;
    for (const line of text.split("\n")) {
      const [name, value] = line.trim().split(" ");
      if (name === "ready") ready();
      else if (name && value) seen[name] = Number(value);
    }
  });
  await isReady;
  return {
    async result(timeoutMs = 15_000) {
      await Promise.race([ended, sleep(timeoutMs)]);
      watcher.kill();
      return seen;
    },
  };
}

// Start of the first child process whose command line matches.
function childStartedAt(root, matches) {
  for (const pid of processTree(root)) {
    if (pid === root) continue;
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (matches(command)) return startedAt(pid);
    } catch {
      // gone
    }
  }
  return null;
}

const pageTimes = `
  const paint = {};
  for (const entry of performance.getEntriesByType("paint")) paint[entry.name] = entry.startTime;
  const navigation = performance.getEntriesByType("navigation")[0];
  const loaded = performance.getEntriesByName("quillmet:document-loaded")[0];
  return {
    origin: performance.timeOrigin,
    scriptRunning: navigation ? navigation.domInteractive : null,
    documentLoaded: loaded ? loaded.startTime : null,
    firstPaint: paint["first-paint"] ?? null,
    firstContentfulPaint: paint["first-contentful-paint"] ?? null,
    visible: getComputedStyle(document.documentElement).visibility === "visible",
    now: performance.now(),
  };`;


// The program keeps its data beside its executable: each run gets a copy in
// a folder of its own, with the given document (or none).
function programCopy(document, source) {
  const folder = mkdtempSync(join(tmpdir(), "quillmet-bench-startup-"));
  const copy = join(folder, "quillmet");
  copyFileSync(source, copy);
  if (document) {
    mkdirSync(join(folder, "data"));
    writeFileSync(join(folder, "data", "quillmet.json"), document);
  }
  return { folder, copy };
}

/** One start of the automation build `binary` through WebDriver, on `document` (null: none). */
export async function measureQuillmet(binary, document) {
  const { folder, copy } = programCopy(document, binary);
  trace(`quillmet ${document ? "large" : "default"}: start`);
  let pid = null;
  const screen = await watchScreen();
  trace("screen watched");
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
    // Loaded here: only the starts through WebDriver need the end-to-end
    // tests' packages.
    const { Builder } = require("selenium-webdriver");
    const driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "quillmet",
        "webkitgtk:browserOptions": { binary: copy, args: ["--automation"] },
      })
      .build();
    try {
      pid = findPid("quillmet", driverProcess.pid);
      const start = startedAt(pid);
      trace("session open");
      const webProcess = childStartedAt(pid, (command) =>
        command.includes("WebKitWebProcess"),
      );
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
      if (document) {
        // The stored document arrives later than the first paint: some
        // seconds later with a long history.
        for (let i = 0; i < 1000 && times.documentLoaded === null; i++) {
          await sleep(20);
          times = await driver.executeScript(pageTimes);
        }
      }
      trace("page timed");
      const seen = await screen.result();
      trace(`screen ${JSON.stringify(seen)}`);
      await sleep(idleMs);
      return summarise(start, times, visibleAt, memory(pid), seen, webProcess);
    } finally {
      await driver.quit().catch(() => undefined);
    }
  } finally {
    driverProcess.kill();
    // A program still running would take the next launch over as its second
    // instance: wait for it to end.
    for (let i = 0; pid !== null && i < 100 && alive(pid); i++) await sleep(50);
    if (pid !== null && alive(pid)) process.kill(pid, "SIGKILL");
    rmSync(folder, { recursive: true, force: true });
  }
}

/**
 * One start of `program` as users start it, on `document` (null: none): no
 * driver, so only what the screen and /proc show (window mapped, web process
 * started, page on screen, memory).
 */
export async function measureDirect(program, document) {
  const { folder, copy } = programCopy(document, program);
  trace(`quillmet direct ${document ? "large" : "default"}: start`);
  const screen = await watchScreen();
  const child = spawn(copy, [], { stdio: "ignore" });
  const ended = new Promise((resolve) => child.once("exit", resolve));
  try {
    const start = startedAt(child.pid);
    let webProcess = null;
    for (let i = 0; i < 500 && webProcess === null; i++) {
      webProcess = childStartedAt(child.pid, (command) =>
        command.includes("WebKitWebProcess"),
      );
      if (webProcess === null) await sleep(10);
    }
    const seen = await screen.result();
    trace(`screen ${JSON.stringify(seen)}`);
    await sleep(idleMs);
    const noPage = {
      origin: 0,
      scriptRunning: null,
      documentLoaded: null,
      firstPaint: null,
      firstContentfulPaint: null,
    };
    return summarise(start, noPage, null, memory(child.pid), seen, webProcess);
  } finally {
    // SIGTERM ends the program as a session's end does.
    child.kill();
    await Promise.race([ended, sleep(5000)]);
    if (alive(child.pid)) child.kill("SIGKILL");
    rmSync(folder, { recursive: true, force: true });
  }
}

function summarise(start, times, visibleAt, mem, seen, webProcess) {
  const paint = times.firstPaint ?? times.firstContentfulPaint;
  const since = (moment) =>
    moment === null || moment === undefined ? null : moment - start;
  const onPage = (mark) =>
    mark === null || mark === undefined ? null : times.origin + mark - start;
  return {
    hostReadyMs: since(seen.mapped),
    webProcessMs: since(webProcess),
    scriptRunningMs: onPage(times.scriptRunning),
    documentLoadedMs: onPage(times.documentLoaded),
    onScreenMs: since(seen.content),
    firstPaintMs: paint === null ? null : times.origin + paint - start,
    visibleMs: visibleAt === null ? null : visibleAt - start,
    rssMiB: mem.rss,
    pssMiB: mem.pss,
  };
}

/** Serves the built page from `folder` on a free loopback port. */
export function serve(folder) {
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

/** One start of Chromium as an app window of the page `server` serves. */
export async function measureChromium(server) {
  const profile = mkdtempSync(join(tmpdir(), "quillmet-bench-chromium-"));
  const debugPort = await freePort();
  const screen = await watchScreen();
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
    const renderer = childStartedAt(chromium.pid, (command) =>
      command.includes("--type=renderer"),
    );
    const seen = await screen.result();
    await sleep(idleMs);
    return summarise(
      start,
      times,
      times.visible ? times.origin + times.now : null,
      memory(chromium.pid),
      seen,
      renderer,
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

/** The middle of the known values; null when none is known. */
export function median(values) {
  const known = values.filter((value) => value !== null).sort((a, b) => a - b);
  if (known.length === 0) return null;
  return known[Math.floor(known.length / 2)];
}
