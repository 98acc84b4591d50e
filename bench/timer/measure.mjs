// What a running pomodoro costs: CPU of all the program's processes (host,
// web and network processes) over a stretch with the main window focused,
// minimized, hidden behind the mini window and closed to the tray, and the
// web process's main thread alone (the page's own thread), with the default
// document and with 10,000 sessions in it. Also checks that the timer stays
// exact, the heartbeat save comes every 5 s and the title keeps counting
// meanwhile.
//
//   node measure.mjs <automation build> [<baseline automation build>]
//     with a baseline: side by side, in interleaved rounds, the floor page
//     (bench/support/floor_page.py: a minimal WebKitGTK window drawing the
//     same clock), the baseline and the build, focused only, at each size of
//     QUILLMET_BENCH_SIZES (default 0,100000 sessions), QUILLMET_BENCH_ROUNDS
//     rounds (default 3); medians, and the target: the whole program at most
//     3 % of a core
//     QUILLMET_BENCH_SECONDS    seconds per state (default 60)
//     QUILLMET_BENCH_SETTLE     seconds to wait in a state before measuring
//                               it (default 3)
//     QUILLMET_BENCH_DOCUMENTS  "default", "large" or both (default both)
//     QUILLMET_BENCH_STATES     which of "focused", "minimized", "mini",
//                               "tray" to measure (default all); the others
//                               are passed through without measuring
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { programPid, startQuillmet } from "../../tests/e2e/support/quillmet.mjs";
import { documentWithSessions } from "../support/documents.mjs";
import { cpuTicks, processTree, startTimer } from "../support/program.mjs";

const [binary, baseline] = process.argv.slice(2);
const seconds = Number(process.env.QUILLMET_BENCH_SECONDS ?? 60);
const settleSeconds = Number(process.env.QUILLMET_BENCH_SETTLE ?? 3);
const ticksPerSecond = 100;
const documents = (process.env.QUILLMET_BENCH_DOCUMENTS ?? "default,large")
  .split(",")
  .map((name) => name.trim());
const states = (process.env.QUILLMET_BENCH_STATES ?? "focused,minimized,mini,tray")
  .split(",")
  .map((name) => name.trim());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const trayWatcher = fileURLToPath(
  new URL(
    "../../tests/support/peers/status_notifier_watcher.py",
    import.meta.url,
  ),
);

async function waitFor(what, condition, timeoutMs = 20_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// A panel on the test desktop's bus, so the program has a tray to close to.
function startTrayPanel(work) {
  const display = readFileSync(join(work, "display"), "utf8").trim();
  const bus = readFileSync(join(work, "bus"), "utf8").split("\n")[0].trim();
  const child = spawn("/usr/bin/python3", [trayWatcher], {
    env: {
      ...process.env,
      DISPLAY: `:${display}`,
      DBUS_SESSION_BUS_ADDRESS: bus,
    },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = [];
  createInterface({ input: child.stdout }).on("line", (line) =>
    lines.push(line),
  );
  return {
    registered: () => lines.some((line) => line.startsWith("registered")),
    stop() {
      child.stdin.end();
      if (child.exitCode === null) child.kill("SIGTERM");
    },
  };
}


function comm(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

// CPU time of the whole tree in clock ticks (each process's own total, which
// keeps the time of its threads that have ended meanwhile), and of the web
// process's main thread in nanoseconds (schedstat counts it exactly).
function cpu(root) {
  let ticks = 0;
  let pageNs = 0;
  const byName = {};
  const byThread = {};
  for (const pid of processTree(root)) {
    try {
      for (const task of readdirSync(`/proc/${pid}/task`)) {
        try {
          const name = `${comm(pid)}/${readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim()}`;
          byThread[name] =
            (byThread[name] ?? 0) +
            Number(
              readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(
                " ",
              )[0],
            );
        } catch {
          // ended meanwhile
        }
      }
      const own = cpuTicks(pid);
      ticks += own;
      byName[comm(pid)] = (byName[comm(pid)] ?? 0) + own;
      if (comm(pid).startsWith("WebKitWebProces")) {
        pageNs += Number(
          readFileSync(`/proc/${pid}/task/${pid}/schedstat`, "utf8").split(
            " ",
          )[0],
        );
      }
    } catch {
      // gone
    }
  }
  return { ticks, pageNs, byName, byThread };
}

// The main window's title as the X server has it (the host sets it; the
// page's document title stays as it is).
function displayOf(pid) {
  const environment = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
  return environment.find((entry) => entry.startsWith("DISPLAY="))?.slice(8);
}

/** Ids of the program's windows that are mapped on screen. */
function visibleWindows(pid) {
  try {
    return execFileSync(
      "xdotool",
      ["search", "--onlyvisible", "--pid", String(pid)],
      {
        env: { ...process.env, DISPLAY: displayOf(pid) },
        encoding: "utf8",
      },
    )
      .split("\n")
      .filter(Boolean);
  } catch {
    // xdotool ends with 1 when nothing matches.
    return [];
  }
}

function windowTitle(pid) {
  const env = { ...process.env, DISPLAY: displayOf(pid) };
  const ids = execFileSync("xdotool", ["search", "--pid", String(pid)], {
    env,
    encoding: "utf8",
  })
    .split("\n")
    .filter(Boolean);
  for (const id of ids) {
    const name = execFileSync("xdotool", ["getwindowname", id], {
      env,
      encoding: "utf8",
    }).trim();
    if (/\d+:\d\d .*Quillmet$/.test(name)) return name;
  }
  return "";
}

// "24:05 - Deep Work | Quillmet" -> seconds left.
function remainingOf(title) {
  const match = /(\d+):(\d\d)/.exec(title);
  return match ? Number(match[1]) * 60 + Number(match[2]) : null;
}

async function measureState(app, pid, dataFile, enter) {
  await enter();
  if (!states.includes(enter.state)) {
    await sleep(500);
    return null;
  }
  await sleep(settleSeconds * 1000);
  const titleBefore = windowTitle(pid);
  const before = cpu(pid);
  const begin = Date.now();
  let saves = 0;
  let lastSave = statSync(dataFile).mtimeMs;
  while (Date.now() - begin < seconds * 1000) {
    await sleep(250);
    const modified = statSync(dataFile).mtimeMs;
    if (modified !== lastSave) {
      saves += 1;
      lastSave = modified;
    }
  }
  const elapsed = (Date.now() - begin) / 1000;
  const after = cpu(pid);
  const titleAfter = windowTitle(pid);
  const counted = remainingOf(titleBefore) - remainingOf(titleAfter);
  const byProcess = Object.entries(after.byName)
    .map(
      ([name, value]) =>
        `${name} ${((value - (before.byName[name] ?? 0)) / ticksPerSecond / elapsed).toFixed(4)}`,
    )
    .join(", ");
  // The busiest threads (of those alive at both ends), in ms per second.
  const byThread = Object.entries(after.byThread)
    .map(([name, ns]) => [
      name,
      (ns - (before.byThread[name] ?? 0)) / 1e6 / elapsed,
    ])
    .filter(([, ms]) => ms >= 0.05)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 8)
    .map(([name, ms]) => `${name} ${ms.toFixed(2)}`)
    .join(", ");
  return {
    byProcess,
    byThread,
    cores: (after.ticks - before.ticks) / ticksPerSecond / elapsed,
    pageMsPerSecond: (after.pageNs - before.pageNs) / 1e6 / elapsed,
    saves,
    expectedSaves: Math.floor(elapsed / 5),
    titleSeconds: counted,
    wallSeconds: elapsed,
  };
}

/** Names the window state that `enter` brings the program into. */
function named(state, enter) {
  enter.state = state;
  return enter;
}

async function run(label, files) {
  const app = await startQuillmet({ binary, files, reducedMotion: false });
  try {
    const pid = programPid(app.work);
    const dataFile = join(app.dataFolder, "quillmet.json");
    await app.inWindow("main", (driver) =>
      startTimer((source) => driver.executeScript(source)),
    );
    const post = (cmd) =>
      app.script(
        "main",
        `return window.webkit.messageHandlers.quillmet.postMessage({cmd: ${JSON.stringify(cmd)}, args: {}});`,
      );
    const rows = [];
    rows.push([
      "focused",
      await measureState(app, pid, dataFile, named("focused", async () => {})),
    ]);
    rows.push([
      "minimized",
      await measureState(
        app,
        pid,
        dataFile,
        named("minimized", () => post("minimize_window")),
      ),
    ]);
    rows.push([
      "hidden (mini window)",
      await measureState(
        app,
        pid,
        dataFile,
        named("mini", () => post("toggle_mini_mode")),
      ),
    ]);
    // Back from the mini window, then closed to a tray that a panel shows.
    await app.script(
      "mini",
      `return window.webkit.messageHandlers.quillmet.postMessage({cmd: "toggle_mini_mode", args: {}});`,
    );
    await waitFor("the main window", () => visibleWindows(pid).length === 1);
    const panel = startTrayPanel(app.work);
    try {
      await waitFor("the tray icon", panel.registered);
      rows.push([
        "hidden (tray)",
        await measureState(
          app,
          pid,
          dataFile,
          named("tray", async () => {
            await post("close_window");
            await waitFor(
              "the window to leave the screen",
              () => !visibleWindows(pid).length,
            );
          }),
        ),
      ]);
    } finally {
      panel.stop();
    }
    for (const [state, row] of rows) {
      if (!row) continue;
      console.log(
        `${label.padEnd(16)} ${state.padEnd(21)} CPU ${row.cores.toFixed(4)} cores` +
          `  page thread ${row.pageMsPerSecond.toFixed(2)} ms/s` +
          `  saves ${row.saves}/${row.expectedSaves}` +
          `  title counted ${row.titleSeconds} s in ${row.wallSeconds.toFixed(1)} s` +
          `\n${"".padEnd(38)} (${row.byProcess})` +
          `\n${"".padEnd(38)} ms/s by thread: ${row.byThread}`,
      );
    }
    return rows;
  } finally {
    await app.stop();
  }
}

const floorPage = fileURLToPath(new URL("../support/floor_page.py", import.meta.url));
const withDesktop = fileURLToPath(new URL("../../tests/support/with-desktop.sh", import.meta.url));

/** CPU of the floor page's whole tree while its clock runs, on a desktop of its own. */
function floorRow() {
  const output = execFileSync(
    withDesktop,
    ["/usr/bin/python3", floorPage, "clock", String(seconds), String(settleSeconds)],
    { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
  );
  const match = /cores ([\d.]+) page ([\d.]+)/.exec(output);
  if (!match) throw new Error(`the floor page answered ${JSON.stringify(output)}`);
  return { cores: Number(match[1]), pageMsPerSecond: Number(match[2]) };
}

/** One program, focused with its timer running, at `size` sessions. */
async function focusedRow(program, size) {
  const files = size > 0 ? { "bin/data/quillmet.json": documentWithSessions(size) } : {};
  const app = await startQuillmet({ binary: program, files, reducedMotion: false });
  try {
    const pid = programPid(app.work);
    await app.inWindow("main", (driver) => startTimer((source) => driver.executeScript(source)));
    const dataFile = join(app.dataFolder, "quillmet.json");
    return await measureState(app, pid, dataFile, named("focused", async () => {}));
  } finally {
    await app.stop();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function sideBySide() {
  const sizes = (process.env.QUILLMET_BENCH_SIZES ?? "0,100000").split(",").map(Number);
  const rounds = Number(process.env.QUILLMET_BENCH_ROUNDS ?? 3);
  const target = 0.03;
  console.log(
    `a running pomodoro, focused, ${seconds} s a round, ${rounds} interleaved rounds; medians` +
      " (CPU of the whole program: host, web and network processes)",
  );
  const verdicts = [];
  for (const size of sizes) {
    const rows = { floor: [], before: [], after: [] };
    for (let round = 0; round < rounds; round++) {
      rows.floor.push(floorRow());
      rows.before.push(await focusedRow(baseline, size));
      rows.after.push(await focusedRow(binary, size));
    }
    const label = `${size.toLocaleString("en")} sessions`;
    for (const [name, list] of Object.entries(rows)) {
      console.log(
        `${label.padEnd(18)} ${name.padEnd(7)} CPU ${median(list.map((row) => row.cores)).toFixed(4)} cores` +
          `  page thread ${median(list.map((row) => row.pageMsPerSecond)).toFixed(2)} ms/s` +
          `  (rounds: ${list.map((row) => row.cores.toFixed(4)).join(" / ")})`,
      );
    }
    const after = median(rows.after.map((row) => row.cores));
    verdicts.push(
      `${after <= target ? "met    " : "not met"} ${label}: focused running timer within 3 % of a core:` +
        ` ${(100 * after).toFixed(1)} % (before ${(100 * median(rows.before.map((row) => row.cores))).toFixed(1)} %,` +
        ` floor ${(100 * median(rows.floor.map((row) => row.cores))).toFixed(1)} %)`,
    );
  }
  console.log(verdicts.join("\n"));
}

if (baseline) {
  await sideBySide();
  process.exit(0);
}

console.log(`a running pomodoro, ${seconds} s per window state`);
const empty = documents.includes("default")
  ? await run("default document", {})
  : null;
const large = documents.includes("large")
  ? await run("10,000 sessions", {
      "bin/data/quillmet.json": documentWithSessions(10_000),
    })
  : null;
if (empty?.[3][1] && large?.[3][1]) {
  // The two runs differ only in the document each heartbeat save answers with.
  const [, emptyHidden] = empty[3];
  const [, largeHidden] = large[3];
  const perSave =
    ((largeHidden.pageMsPerSecond - emptyHidden.pageMsPerSecond) *
      largeHidden.wallSeconds) /
    Math.max(1, largeHidden.saves);
  console.log(
    `heartbeat save at 10,000 sessions: ${perSave.toFixed(2)} ms more page main-thread time per save`,
  );
}
