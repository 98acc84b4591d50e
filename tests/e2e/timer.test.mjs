// A running timer outlives the program: start it with Space in the real
// program, see the window title count down, quit from the tray, and find the
// timer in the data file with a heartbeat from the last five seconds.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { startQuillmet, waitForPageReady } from "./support/quillmet.mjs";
import { sleep, until } from "./support/waiting.mjs";

// A stored document in the theme and mode that the page must come up in.
const storedDocument = {
  schemaVersion: 2,
  projects: [
    {
      id: "proj-deepwork",
      name: "Deep Work",
      color: "#8B5CF6",
      createdAt: "2026-01-01T00:00:00.000Z",
    },
  ],
  tasks: [],
  sessions: [],
  presets: [],
  settings: { colorTheme: "lumivale-aero", theme: "dark" },
  activeTimer: null,
};

/** The test desktop's display and bus, which the harness writes into its folder. */
function desktopEnvironment(work) {
  const display = readFileSync(join(work, "display"), "utf8").trim();
  const bus = readFileSync(join(work, "bus"), "utf8").split("\n")[0].trim();
  return {
    ...process.env,
    DISPLAY: `:${display}`,
    DBUS_SESSION_BUS_ADDRESS: bus,
  };
}

/**
 * The titles of the desktop's top-level windows, or null when a window went
 * away while wmctrl read the list (it then fails with BadWindow).
 */
function windowTitles(environment) {
  try {
    return execFileSync("wmctrl", ["-l"], {
      env: environment,
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    })
      .split("\n")
      .filter(Boolean)
      .map((line) => line.split(/\s+/).slice(3).join(" "));
  } catch {
    return null;
  }
}

/** Clicks "Salir" in the tray menu, as a person quits the program. */
function quitFromTray(environment) {
  const names = execFileSync(
    "gdbus",
    [
      "call",
      "--session",
      "--dest",
      "org.freedesktop.DBus",
      "--object-path",
      "/org/freedesktop/DBus",
      "--method",
      "org.freedesktop.DBus.ListNames",
    ],
    { env: environment, encoding: "utf8" },
  );
  const item = names.match(/org\.kde\.StatusNotifierItem-\d+-1/)?.[0];
  assert.ok(item, `no tray item on the bus: ${names}`);
  // Entries in menu order: 1 "Abrir Quillmet", 2 "Salir".
  execFileSync(
    "gdbus",
    [
      "call",
      "--session",
      "--dest",
      item,
      "--object-path",
      "/MenuBar",
      "--method",
      "com.canonical.dbusmenu.Event",
      "2",
      "clicked",
      "<0>",
      "0",
    ],
    { env: environment, encoding: "utf8" },
  );
}

test("Space starts the timer, and the running timer is stored when the program ends", async () => {
  const app = await startQuillmet({
    files: {
      "bin/data/quillmet.json": JSON.stringify(storedDocument, null, 2),
    },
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
    quitFromTray(environment);
    await until(
      "the program to end",
      () => windowTitles(environment)?.length === 0,
      10_000,
    );
    const endedAt = Date.now();

    const stored = app.readDataJson("quillmet.json");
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
