// A running timer outlives the program: start it with Space in the real
// program, see the window title count down, quit from the tray, and find the
// timer in the data file with a heartbeat from the last five seconds.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import {
  dataFiles,
  desktopEnvironment,
  quitFromTray,
  storedDocumentWith,
  windowTitles,
} from "./support/desktopTools.mjs";
import { startQuillmet, waitForPageReady } from "./support/quillmet.mjs";
import { sleep, until } from "./support/waiting.mjs";

// A stored document in the theme and mode that the page must come up in.
const storedDocument = storedDocumentWith({
  settings: { colorTheme: "lumivale-aero", theme: "dark" },
});

test("Space starts the timer, and the running timer is stored when the program ends", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocument),
  });
  try {
    const environment = desktopEnvironment(app.work);
    const appearance = await until("the page to become visible", async () => {
      const seen = await app.script(
        "main",
        `const root = document.documentElement;
         return root.style.visibility === "visible"
           ? { theme: root.getAttribute("data-color-theme"), mode: root.className }
           : null;`,
      );
      return seen;
    });
    assert.deepEqual(appearance, { theme: "lumivale-aero", mode: "dark" });
    await waitForPageReady(app);
    const titles = await until("the window list", () =>
      windowTitles(environment),
    );
    assert.ok(titles.includes("Quillmet"));

    await app.inWindow("main", (driver) =>
      driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform(),
    );
    const counting = await until("the title to count", () =>
      windowTitles(environment)?.find((title) =>
        /^\d\d:\d\d - Deep Work \| Quillmet$/.test(title),
      ),
    );
    assert.match(counting, /^2[45]:\d\d - /);

    // Past the first five-second heartbeat.
    await sleep(6_500);
    const quitAt = Date.now();
    await quitFromTray(environment);
    const endedAt = Date.now();

    const stored = app.readStoredDocument();
    assert.equal(
      stored.activeTimer?.status,
      "running",
      JSON.stringify(stored.activeTimer),
    );
    assert.equal(stored.activeTimer.type, "pomodoro");
    // A heartbeat may still land between the click and the end; none may be
    // older than five seconds when the quit was asked for.
    const { lastHeartbeat } = stored.activeTimer;
    assert.ok(lastHeartbeat <= endedAt, "heartbeat from after the end");
    assert.ok(
      quitAt - lastHeartbeat <= 5_000,
      `heartbeat ${quitAt - lastHeartbeat} ms old`,
    );
    assert.equal(stored.settings.colorTheme, "lumivale-aero");
  } finally {
    await app.stop();
  }
});
