// Starts the automation build of Quillmet as a person would meet it — in a
// fresh temporary HOME on a private desktop — and drives both windows
// through WebKitWebDriver. Every later end-to-end test builds on this:
//
//   const app = await startQuillmet();
//   try {
//     await app.inWindow("main", async (driver) => { ... });
//     const document = app.readDataFile("quillmet.json");
//   } finally {
//     await app.stop();
//   }
//
// The program is copied into the temporary folder, so its data folder (beside
// the executable when writable) is the test's own and is read back from disk.
import { spawn } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";
import { steadily, until } from "./waiting.mjs";
import { readStoredDocument } from "./storedDocument.mjs";

const desktopScript = fileURLToPath(new URL("./desktop.sh", import.meta.url));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function startDesktop(work, accessibility) {
  const child = spawn(
    desktopScript,
    accessibility ? [work, "accessibility"] : [work],
    {
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  return new Promise((resolve, reject) => {
    const environment = {};
    let buffer = "";
    const timer = setTimeout(
      () => {
        // Not waited for any more: closing its input ends it and its X
        // server, as at the end of a test.
        child.stdin.end();
        child.kill("SIGTERM");
        reject(new Error("the test desktop did not start"));
      },
      // Generous: on a loaded machine Xvfb, openbox and the bus each take
      // seconds to answer.
      60_000,
    );
    child.once("exit", (code) =>
      reject(new Error(`the test desktop ended (${code})`)),
    );
    child.stdout.on("data", (chunk) => {
      buffer += chunk;
      let newline;
      while ((newline = buffer.indexOf("\n")) >= 0) {
        const line = buffer.slice(0, newline);
        buffer = buffer.slice(newline + 1);
        if (line === "ready") {
          clearTimeout(timer);
          resolve({ child, environment });
          return;
        }
        const equals = line.indexOf("=");
        if (equals > 0)
          environment[line.slice(0, equals)] = line.slice(equals + 1);
      }
    });
  });
}

function waitForPort(port, timeoutMs) {
  return until(
    "WebKitWebDriver to listen",
    () =>
      fetch(`http://127.0.0.1:${port}/status`).then(
        (response) => response.ok,
        () => false, // not listening yet
      ),
    timeoutMs,
  );
}

function stopChild(child, signal = "SIGTERM") {
  if (!child || child.exitCode !== null || child.signalCode !== null)
    return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
    }, 5_000);
    child.once("exit", () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill(signal);
  });
}

/**
 * Starts the program. Options:
 * - `binary`: the automation build (default: $QUILLMET_BINARY);
 * - `files`: { relativePath: text } written under the temporary HOME first
 *   (for instance a data file under "bin/data/quillmet.json");
 * - `reducedMotion`: stop animations for the run (default true);
 * - `accessibility`: run the desktop's accessibility bus and let the
 *   program join it, as it does under a screen reader (default false: the
 *   toolkit then stays off the bus);
 * - `work`: the folder of an earlier run, stopped with `keepFiles`, to start
 *   again in the same HOME with the same data folder.
 */
export async function startQuillmet(options = {}) {
  const source = options.binary ?? process.env.QUILLMET_BINARY;
  if (!source || !existsSync(source)) {
    throw new Error(
      "set QUILLMET_BINARY to the automation build (make build-e2e)",
    );
  }
  const work = options.work ?? mkdtempSync(join(tmpdir(), "quillmet-e2e-"));
  const home = join(work, "home");
  const bin = join(work, "bin");
  const binary = join(bin, "quillmet");
  for (const folder of [
    home,
    bin,
    join(work, "runtime"),
    join(home, ".config", "gtk-3.0"),
  ]) {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
  }
  copyFileSync(source, binary);
  if (options.reducedMotion ?? true) {
    writeFileSync(
      join(home, ".config", "gtk-3.0", "settings.ini"),
      "[Settings]\ngtk-enable-animations=false\n",
    );
  }
  for (const [path, text] of Object.entries(options.files ?? {})) {
    const target = join(work, path);
    mkdirSync(join(target, ".."), { recursive: true });
    writeFileSync(target, text);
  }

  let desktop;
  let driverProcess;
  let driver;
  /** Ends the run; `keepFiles` leaves the folder for a later start with `work`. */
  const stop = async ({ keepFiles = false } = {}) => {
    // A driver that no longer answers is ended with its process below.
    if (driver)
      await until(
        "the WebDriver session to end",
        () => driver.quit().then(() => true),
        15_000,
      ).catch(() => undefined);
    driver = undefined;
    await stopChild(driverProcess);
    if (desktop) {
      desktop.child.stdin.end();
      await stopChild(desktop.child, "SIGTERM");
    }
    if (!keepFiles) rmSync(work, { recursive: true, force: true });
  };

  try {
    const accessibility = options.accessibility ?? false;
    desktop = await startDesktop(work, accessibility);
    const environment = {
      ...process.env,
      ...desktop.environment,
      HOME: home,
      XDG_DATA_HOME: join(home, ".local", "share"),
      XDG_CONFIG_HOME: join(home, ".config"),
      XDG_CACHE_HOME: join(home, ".cache"),
      XDG_RUNTIME_DIR: join(work, "runtime"),
      NO_AT_BRIDGE: "1",
      GDK_BACKEND: "x11",
      // The test desktop is an X11 session whatever session runs the tests:
      // under a Wayland one the program refuses the global shortcut.
      XDG_SESSION_TYPE: "x11",
      LANG: "C.UTF-8",
      LC_ALL: "C.UTF-8",
    };
    delete environment.WAYLAND_DISPLAY;
    if (accessibility) delete environment.NO_AT_BRIDGE;

    const port = await freePort();
    driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: environment,
      stdio: ["ignore", "ignore", "pipe"],
    });
    let driverErrors = "";
    driverProcess.stderr.on("data", (chunk) => {
      driverErrors = (driverErrors + chunk).slice(-4000);
    });
    await waitForPort(port, 30_000);

    // The driver starts the program for the session and waits for it
    // without a limit of its own; a program that never comes up must fail
    // the test, not hold the suite.
    driver = await until(
      "the WebDriver session with the program",
      () =>
        new Builder()
          .usingServer(`http://127.0.0.1:${port}`)
          .withCapabilities({
            browserName: "quillmet",
            "webkitgtk:browserOptions": { binary, args: ["--automation"] },
          })
          .build(),
      60_000,
    );

    const handles = await windowHandles(driver, 30_000);
    return {
      driver,
      work,
      home,
      /** The data folder the program chose: beside the executable. */
      dataFolder: join(bin, "data"),
      handles,
      /** Runs `body(driver)` with the window of that label selected. */
      async inWindow(label, body) {
        await driver.switchTo().window(handles[label]);
        return body(driver);
      },
      /** Runs a script in the page of one window. */
      async script(label, source, ...args) {
        await driver.switchTo().window(handles[label]);
        return driver.executeScript(source, ...args);
      },
      readDataFile(name) {
        const path = join(bin, "data", name);
        return existsSync(path) ? readFileSync(path, "utf8") : null;
      },
      readDataJson(name) {
        const text = this.readDataFile(name);
        return text === null ? null : JSON.parse(text);
      },
      /**
       * The document as the next start would read it: the data file with the
       * running timer's latest state folded in (see storedDocument.mjs).
       */
      readStoredDocument() {
        return readStoredDocument(join(bin, "data"));
      },
      driverErrors: () => driverErrors,
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Both windows as handles, keyed by the label their page was given. A
// window still loading its page has no label yet, and one may go while the
// list is walked; both are asked again.
async function windowHandles(driver, timeoutMs) {
  let found = {};
  try {
    return await until(
      "both windows",
      async () => {
        found = {};
        for (const handle of await driver.getAllWindowHandles()) {
          await driver.switchTo().window(handle);
          const label = await driver.executeScript(
            "return window.__QUILLMET_WINDOW_LABEL__ ?? null",
          );
          if (label) found[label] = handle;
        }
        return found.main && found.mini ? found : null;
      },
      timeoutMs,
    );
  } catch (error) {
    throw new Error(`the windows did not appear: ${JSON.stringify(found)}`, {
      cause: error,
    });
  }
}

// Scrolls the element into the middle of its scroller, then answers its
// place once two frames in a row have drawn it at the same spot.
const settledPlaceScript = `
  const [element, done] = arguments;
  element.scrollIntoView({ block: "center", inline: "nearest" });
  const place = () => {
    const box = element.getBoundingClientRect();
    return [box.left, box.top, box.width, box.height].join(",");
  };
  let last = place();
  let steadyFrames = 0;
  const deadline = performance.now() + 5000;
  const check = () => {
    const now = place();
    steadyFrames = now === last ? steadyFrames + 1 : 0;
    last = now;
    if (steadyFrames >= 2 || performance.now() > deadline) done(now);
    else requestAnimationFrame(check);
  };
  requestAnimationFrame(check);`;

/**
 * Clicks the element at `locator` once the page has stopped moving it: a
 * scroll into view can make a view re-render (a heading that leaves sight,
 * a list that loads more) and shift the element a frame later, after the
 * driver has chosen where to press. The find, the settling and the click
 * are repeated together while the page replaces the element.
 */
export function clickWhereSteady(driver, locator, timeoutMs) {
  return steadily(
    `a steady click on ${locator}`,
    async () => {
      const element = await driver.findElement(locator);
      await driver.executeAsyncScript(settledPlaceScript, element);
      await element.click();
    },
    timeoutMs,
  );
}

// True once the page has shown itself and nothing it shows is still hidden
// by a transition. Showing the root (the theme is in place) changes the
// inherited visibility of every element, and each element that eases `all`
// gets a visibility transition that keeps it hidden, deaf to clicks, until
// its first frame has been drawn; on a busy machine drawing in software that
// can take a good part of a second.
export const pageReadyScript = `
  if (document.documentElement.style.visibility !== "visible") return false;
  return !document
    .getAnimations()
    .some((animation) => animation.transitionProperty === "visibility");`;

/** Waits until the page of window `label` is shown and takes clicks and keys. */
export function waitForPageReady(app, label = "main", timeoutMs = 20_000) {
  return until(
    `the ${label} page to become ready for input`,
    () => app.script(label, pageReadyScript),
    timeoutMs,
  );
}

/** The program's own process, started by the driver from the run's folder. */
export function programPid(work) {
  const program = `${work}/bin/quillmet`;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (
        readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0] ===
        program
      )
        return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error("the program's process was not found");
}
