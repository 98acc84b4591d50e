// The full-screen focus mode and the recovery of an interrupted timer, in the
// real program: F11 puts the main window in full screen (as the window
// manager sees it) with the focus mode in it, and Escape brings it back; a
// timer running when the program is quit from the tray, or killed, is offered
// again at the next start in the same HOME with its last heartbeat, and
// resuming it continues the same phase.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import {
  dataFiles,
  desktopEnvironment,
  quitFromTray,
  storedDocumentWith,
  visibleWindows,
  windowTitles,
} from "./support/desktopTools.mjs";
import {
  pageReadyScript,
  programPid,
  startQuillmet,
} from "./support/quillmet.mjs";
import { clickWhenReady, steadily, textOf, until } from "./support/waiting.mjs";

const storedDocument = storedDocumentWith({ settings: { sound: false } });

const files = dataFiles(storedDocument);

function run(command, args, environment) {
  return execFileSync(command, args, {
    env: environment,
    encoding: "utf8",
  });
}

/** The X window of the main window, which is the one mapped at start. */
function mainWindowId(environment) {
  const ids = visibleWindows(environment, "Quillmet");
  assert.equal(ids.length, 1, `visible windows: ${ids}`);
  return ids[0];
}

/** Whether the window manager holds the window in full screen. */
function isFullscreenOnScreen(environment, id) {
  return run("xprop", ["-id", id, "_NET_WM_STATE"], environment).includes(
    "_NET_WM_STATE_FULLSCREEN",
  );
}

function pageVisible(app) {
  return until("the page to become visible", () =>
    app.script("main", pageReadyScript),
  );
}

/** The text of the dialog that offers the interrupted timer, once it shows. */
function recoveryOffer(app) {
  return until("the recovery offer", () =>
    app.script(
      "main",
      "return document.querySelector('[role=dialog]')?.textContent ?? null;",
    ),
  );
}

function press(app, key) {
  return app.inWindow("main", (driver) =>
    driver.actions().keyDown(key).keyUp(key).perform(),
  );
}

/** The focus mode's footer, present only while the focus mode is shown. */
const focusFooter = By.xpath(
  "//p[text()='Esc para salir · Ctrl+Shift+F para alternar modo foco']",
);

/** Whether the focus mode is shown now. */
const focusModeShown = (app) =>
  app.inWindow(
    "main",
    async (driver) => (await driver.findElements(focusFooter)).length > 0,
  );

/** The stored timer once its status is `status`. */
const storedTimerWhen = (app, status) =>
  until(`a ${status} timer in the data file`, () => {
    const timer = app.readStoredDocument()?.activeTimer;
    return timer?.status === status ? timer : null;
  });

test("F11 enters the focus mode in full screen and Escape leaves it", async () => {
  const app = await startQuillmet({ files });
  try {
    const environment = desktopEnvironment(app.work);
    await pageVisible(app);
    const id = mainWindowId(environment);
    assert.equal(isFullscreenOnScreen(environment, id), false);
    assert.equal(
      await steadily("whether the focus mode is shown", () =>
        focusModeShown(app),
      ),
      false,
    );

    await press(app, Key.F11);
    await until("full screen", () => isFullscreenOnScreen(environment, id));
    await until("the focus mode", () => focusModeShown(app));
    const clock = await app.inWindow("main", (driver) =>
      textOf(driver, By.css("[role='timer']")),
    );
    assert.equal(clock, "25:00");

    await press(app, Key.ESCAPE);
    await until(
      "the window to leave full screen",
      () => !isFullscreenOnScreen(environment, id),
    );
    await until(
      "the focus mode to close",
      async () => !(await focusModeShown(app)),
    );
  } finally {
    await app.stop();
  }
});

/**
 * The running timer as the next start would read it, once its stored
 * stretch (last heartbeat less start) has reached `seconds`: heartbeats come
 * on the program's own clock, later on a busy machine.
 */
function storedStretchOf(app, seconds) {
  return until(
    `a stored stretch of ${seconds} s`,
    () => {
      const timer = app.readStoredDocument()?.activeTimer;
      const stretch =
        (timer?.lastHeartbeat ?? 0) - (timer?.startedTimestamp ?? 0);
      return timer?.status === "running" && stretch >= seconds * 1000
        ? timer
        : null;
    },
    (seconds + 30) * 1000,
  );
}

test("a timer running at quit is offered at the next start and resumes where it was", async () => {
  const first = await startQuillmet({ files });
  let second;
  try {
    let environment = desktopEnvironment(first.work);
    await pageVisible(first);
    await press(first, Key.SPACE);
    await until("the title to count", () =>
      windowTitles(environment)?.find((title) =>
        /^\d\d:\d\d - Deep Work \| Quillmet$/.test(title),
      ),
    );
    // Past the first heartbeats, so the stored stretch is several seconds long.
    await storedStretchOf(first, 5);
    await quitFromTray(environment);
    await first.stop({ keepFiles: true });
    const quit = first.readStoredDocument().activeTimer;
    assert.equal(quit?.status, "running", JSON.stringify(quit));
    const storedSeconds = Math.floor(
      (quit.lastHeartbeat - quit.startedTimestamp) / 1000,
    );
    assert.ok(storedSeconds >= 5, `stored stretch ${storedSeconds} s`);

    second = await startQuillmet({ work: first.work });
    environment = desktopEnvironment(second.work);
    await pageVisible(second);
    const offer = await recoveryOffer(second);
    assert.match(offer, /Sesión previa detectada/);
    assert.match(offer, /Proyecto:Deep Work/);
    assert.match(offer, new RegExp(`0 minutos \\(${storedSeconds}s\\)`));

    await second.inWindow("main", (driver) =>
      clickWhenReady(
        driver,
        By.xpath("//button[normalize-space()='Reanudar sesión en curso']"),
      ),
    );
    const left = 25 * 60 - storedSeconds;
    const pausedClock = `${String(Math.floor(left / 60)).padStart(2, "0")}:${String(left % 60).padStart(2, "0")}`;
    await until("the paused title", () =>
      windowTitles(environment)?.includes(
        `⏸ ${pausedClock} - Deep Work | Quillmet`,
      ),
    );
    // The title and the save are separate calls of the page.
    const resumed = await storedTimerWhen(second, "paused");
    assert.equal(resumed.accumulatedElapsedSec, storedSeconds);
    assert.equal(resumed.blockerSessionKey, quit.blockerSessionKey);

    await press(second, Key.SPACE);
    await until("the title to count on", () =>
      windowTitles(environment)?.find((title) =>
        /^\d\d:\d\d - Deep Work \| Quillmet$/.test(title),
      ),
    );
    const running = await storedTimerWhen(second, "running");
    assert.equal(running.accumulatedElapsedSec, storedSeconds);
  } finally {
    await second?.stop();
    await first.stop();
  }
});

test("a timer running when the program is killed is offered with its last heartbeat", async () => {
  const first = await startQuillmet({ files });
  let second;
  try {
    await pageVisible(first);
    await press(first, Key.SPACE);
    // Past two heartbeats, which go beside the document, not into it.
    const answered = await storedStretchOf(first, 10);
    process.kill(programPid(first.work), "SIGKILL");
    await first.stop({ keepFiles: true });
    const stored = first.readStoredDocument().activeTimer;
    assert.ok(stored.lastHeartbeat >= answered.lastHeartbeat);
    const storedSeconds = Math.floor(
      (stored.lastHeartbeat - stored.startedTimestamp) / 1000,
    );
    assert.ok(storedSeconds >= 10, `stored stretch ${storedSeconds} s`);

    second = await startQuillmet({ work: first.work });
    await pageVisible(second);
    const offer = await recoveryOffer(second);
    assert.match(offer, /Sesión previa detectada/);
    assert.match(offer, new RegExp(`\\(${storedSeconds}s\\)`));
  } finally {
    await second?.stop();
    await first.stop();
  }
});
