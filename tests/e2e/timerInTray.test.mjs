// A phase ends while the program sits in the tray: a one-minute countdown is
// started in the real program, the main window is closed to the tray, and
// when the minute is over the session is in quillmet.json and the desktop's
// notification server has received the phase-end notice. The panel and the
// notification server are test peers on the desktop's private bus.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { By } from "selenium-webdriver";
import {
  dataFiles,
  desktopEnvironment,
  storedDocumentWith,
  visibleWindows,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { clickWhenReady, until } from "./support/waiting.mjs";

const peers = fileURLToPath(new URL("../support/peers/", import.meta.url));

const storedDocument = storedDocumentWith({
  settings: { sound: false, enableFocusRating: false },
});

/** Starts a peer script on the desktop's bus; its output lines are collected. */
function startPeer(script, environment) {
  const child = spawn("/usr/bin/python3", [join(peers, script)], {
    env: environment,
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = [];
  createInterface({ input: child.stdout }).on("line", (line) =>
    lines.push(line),
  );
  return {
    lines,
    stop() {
      child.stdin.end();
      if (child.exitCode === null) child.kill("SIGTERM");
    },
  };
}

/** Ids of the program's windows that are mapped on screen. */
const programWindows = (environment) =>
  visibleWindows(environment, "Quillmet$");

test("a countdown that ends while the window is in the tray is recorded and notified", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocument),
  });
  const environment = desktopEnvironment(app.work);
  const panel = startPeer("status_notifier_watcher.py", environment);
  const notifications = startPeer("notification_server.py", environment);
  try {
    await until("the notification server", () =>
      notifications.lines.includes("ready"),
    );
    await until("the tray icon to register", () =>
      panel.lines.some((line) => line.startsWith("registered")),
    );

    await until("the page to become visible", () =>
      app.script("main", pageReadyScript),
    );
    await app.inWindow("main", async (driver) => {
      await clickWhenReady(
        driver,
        By.xpath("//button[normalize-space()='Cuenta Atrás']"),
      );
      // The slider's shortest step is five minutes. So that the phase ends
      // within the test, the slider reports one minute, as it would had the
      // user dragged it there.
      await until("the slider to report one minute", () =>
        driver.executeScript(`
          const slider = document.querySelector('input[type="range"]');
          if (!slider) return false;
          slider.min = "1";
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(slider, "1");
          slider.dispatchEvent(new Event("input", { bubbles: true }));
          return true;`),
      );
      await until(
        "the clock to show one minute",
        async () =>
          (
            await driver.findElements(
              By.xpath("//*[@role='timer' and normalize-space()='01:00']"),
            )
          ).length > 0,
        5_000,
      );
      await clickWhenReady(
        driver,
        By.css("button[data-timer-main-control][aria-pressed='false']"),
      );
    });
    const [mainWindow] = await until("the countdown in the title", () => {
      const ids = programWindows(environment);
      return ids.length === 1 ? ids : null;
    });
    // Closing the main window sends it to the tray.
    execFileSync("wmctrl", ["-i", "-c", mainWindow], { env: environment });
    await until(
      "the window to leave the screen",
      () => !programWindows(environment).length,
    );
    const hiddenAt = Date.now();

    const notice = await until(
      "the phase-end notification",
      () =>
        notifications.lines
          .filter((line) => line.startsWith("{"))
          .map((line) => JSON.parse(line))
          .find((item) => item.summary === "¡Sesión de Enfoque Completada!"),
      90_000,
    );
    assert.equal(
      notice.body,
      "Gran trabajo. Tómate un respiro para despejar tu mente.",
    );
    // Run from its build folder, the program has no icon in the desktop's
    // theme: the notice carries the icon's pixels instead.
    assert.ok(notice.hints.includes("image-data"), notice.hints.join(", "));
    // A notice of a phase that ended on time, not when the window came back.
    assert.ok(Date.now() - hiddenAt < 75_000);

    const stored = await until("the session in the data file", () => {
      const document = app.readStoredDocument();
      return document?.sessions?.length ? document : null;
    });
    assert.equal(stored.sessions.length, 1);
    assert.deepEqual(
      {
        type: stored.sessions[0].type,
        durationSec: stored.sessions[0].durationSec,
        projectId: stored.sessions[0].projectId,
      },
      { type: "countdown", durationSec: 60, projectId: "proj-deepwork" },
    );
    assert.equal(stored.activeTimer, null);
    assert.deepEqual(
      programWindows(environment),
      [],
      "the window stays in the tray",
    );
  } finally {
    panel.stop();
    notifications.stop();
    await app.stop();
  }
});
