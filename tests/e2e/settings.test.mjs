// The settings that reach the desktop, used in the real program as a person
// uses them: the global play/pause shortcut registered from its tab starts
// and pauses the timer while the main window is hidden in the tray, the
// start-with-the-session switch writes and removes the autostart entry, and
// on a desktop without a tray the settings say so beside its options.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { By } from "selenium-webdriver";
import {
  dataFiles,
  desktopEnvironment,
  storedDocumentWith,
  visibleWindows,
  windowTitles,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import {
  attributeOf,
  clickWhenReady,
  firstTextOf,
  isSelected,
  sleep,
  until,
} from "./support/waiting.mjs";

const watcherScript = fileURLToPath(
  new URL("../support/peers/status_notifier_watcher.py", import.meta.url),
);

function xdotool(environment, ...args) {
  return execFileSync("xdotool", args, { env: environment, encoding: "utf8" });
}

/** Visible top-level windows titled exactly `title`. */
const windowsTitled = (environment, title) =>
  visibleWindows(environment, `^${title}$`);

/** A panel's tray host on the test bus, so closing hides to the tray. */
function startTrayWatcher(environment) {
  const child = spawn("/usr/bin/python3", [watcherScript], {
    env: environment,
    stdio: ["pipe", "pipe", "inherit"],
  });
  let output = "";
  child.stdout.on("data", (chunk) => {
    output += chunk;
  });
  return {
    registered: () =>
      until("the tray item to register", () => /registered /.test(output)),
    stop: () => {
      child.stdin.end();
      child.kill("SIGTERM");
    },
  };
}

const xpathText = (text) => (text.includes('"') ? `'${text}'` : `"${text}"`);

async function waitForPage(app) {
  await until("the page to become visible", () =>
    app.script("main", pageReadyScript),
  );
}

/**
 * Picks a section in the navigation sidebar. A tab's view may still be
 * loading after the click; the button shows the tab as current only once its
 * view is in.
 */
async function navigateTo(driver, section) {
  const button = By.xpath(
    `//nav//button[normalize-space()=${xpathText(section)}]`,
  );
  await clickWhenReady(driver, button);
  await until(
    `the ${section} view`,
    async () =>
      (await driver.findElement(button).getAttribute("aria-current")) ===
      "page",
  );
}

/** The checkbox of the settings row whose title is `title`. */
const toggleOf = (title) =>
  By.xpath(
    `//label[.//span[normalize-space()=${xpathText(title)}]]//input[@type="checkbox"]`,
  );

/** The text of the page's notice, "" while there is none. */
const noticeText = (driver) =>
  firstTextOf(driver, By.css('[role="status"], [role="alert"]'));

async function openSettings(driver, tab) {
  await navigateTo(driver, "Ajustes");
  await clickWhenReady(
    driver,
    By.xpath(`//*[@role="tab" and normalize-space()=${xpathText(tab)}]`),
  );
}

test("the global shortcut from its tab starts and pauses the timer with the window in the tray", async () => {
  const app = await startQuillmet();
  const environment = desktopEnvironment(app.work);
  const watcher = startTrayWatcher(environment);
  try {
    await watcher.registered();
    await waitForPage(app);
    await app.inWindow("main", async (driver) => {
      await openSettings(driver, "Atajos de Teclado");
      assert.equal(
        await attributeOf(
          driver,
          By.css('input[placeholder="CommandOrControl+Alt+Space"]'),
          "value",
        ),
        "CommandOrControl+Alt+Space",
      );
      await clickWhenReady(driver, toggleOf("Activar atajo en segundo plano"));
      await until(
        "the registration notice",
        async () =>
          (await noticeText(driver)) ===
          'Atajo global registrado: "CommandOrControl+Alt+Space"',
      );
    });
    const settings = await until("the setting to be stored", () => {
      const stored = app.readDataJson("quillmet.json")?.settings;
      return stored?.enableGlobalShortcuts === true ? stored : null;
    });
    assert.equal(
      settings.globalPlayPauseShortcut,
      "CommandOrControl+Alt+Space",
    );

    // Closing the main window sends it to the tray; nothing of it is on screen.
    const [mainWindow] = windowsTitled(environment, "Quillmet");
    assert.ok(mainWindow, "the main window is not on screen");
    xdotool(environment, "windowactivate", "--sync", mainWindow);
    xdotool(environment, "key", "alt+F4");
    await until(
      "the main window to hide",
      () => !windowsTitled(environment, "Quillmet").length,
    );

    const storedTimer = () => app.readStoredDocument()?.activeTimer ?? null;
    xdotool(environment, "key", "ctrl+alt+space");
    const running = await until("the timer to run", () =>
      storedTimer()?.status === "running" ? storedTimer() : null,
    );
    assert.equal(running.type, "pomodoro");

    await sleep(1_500);
    xdotool(environment, "key", "ctrl+alt+space");
    const paused = await until("the timer to pause", () =>
      storedTimer()?.status === "paused" ? storedTimer() : null,
    );
    assert.ok(paused.accumulatedElapsedSec >= 1, JSON.stringify(paused));
    assert.equal(windowsTitled(environment, "Quillmet").length, 0);
  } finally {
    watcher.stop();
    await app.stop();
  }
});

test("a reload, as after an import, keeps the global shortcut on and working and shows the idle title at once", async () => {
  const app = await startQuillmet({
    files: dataFiles(
      storedDocumentWith({
        settings: { sound: false, enableGlobalShortcuts: true },
      }),
    ),
  });
  const environment = desktopEnvironment(app.work);
  try {
    await waitForPage(app);
    const storedTimer = () => app.readStoredDocument()?.activeTimer ?? null;
    xdotool(environment, "key", "ctrl+alt+space");
    const first = await until("the timer to run", () =>
      storedTimer()?.status === "running" ? storedTimer() : null,
    );
    const clockTitle = /^\d\d:\d\d - Deep Work \| Quillmet$/;
    await until("the title to count", () =>
      windowTitles(environment)?.some((title) => clockTitle.test(title)),
    );

    // The key is still held for the page before the reload.
    await app.script("main", "setTimeout(() => location.reload(), 100)");
    await until("the reloaded page", () =>
      app.script(
        "main",
        `if (performance.getEntriesByType("navigation")[0]?.type !== "reload") return false;
        ${pageReadyScript}`,
      ),
    );
    await until("the idle title", () => {
      const titles = windowTitles(environment);
      return (
        titles?.includes("Quillmet") &&
        !titles.some((title) => clockTitle.test(title))
      );
    });
    await app.inWindow("main", (driver) =>
      clickWhenReady(
        driver,
        By.xpath("//button[normalize-space()='Descartar datos previos']"),
      ),
    );
    await until("the offered timer to go", () => storedTimer() === null);

    xdotool(environment, "key", "ctrl+alt+space");
    const again = await until("the timer to run again", () =>
      storedTimer()?.status === "running" ? storedTimer() : null,
    );
    assert.ok(again.startedTimestamp > first.startedTimestamp);
    assert.equal(app.readStoredDocument().settings.enableGlobalShortcuts, true);
  } finally {
    await app.stop();
  }
});

test("the start-with-the-session switch writes and removes the autostart entry", async () => {
  const app = await startQuillmet();
  try {
    await waitForPage(app);
    const entry = join(
      app.home,
      ".config",
      "autostart",
      "app.quillmet.Quillmet.desktop",
    );
    const title = "Iniciar automáticamente con la sesión";
    await app.inWindow("main", async (driver) => {
      await openSettings(driver, "General");
      assert.equal(await isSelected(driver, toggleOf(title)), false);
      await clickWhenReady(driver, toggleOf(title));
      await until(
        "the success notice",
        async () =>
          (await noticeText(driver)) === "Quillmet se iniciará con la sesión.",
      );
      assert.equal(await isSelected(driver, toggleOf(title)), true);
    });

    assert.ok(existsSync(entry), `no autostart entry at ${entry}`);
    const text = readFileSync(entry, "utf8");
    assert.match(text, /^\[Desktop Entry\]$/m);
    assert.match(
      text,
      new RegExp(`^Exec=.*${join(app.work, "bin", "quillmet")}`, "m"),
    );
    await until(
      "the setting to be stored",
      () =>
        app.readDataJson("quillmet.json")?.settings?.launchOnStartup === true,
    );

    // The box shows the desktop's entry when the view opens again, even when
    // something else removed it.
    rmSync(entry);
    await app.inWindow("main", async (driver) => {
      await navigateTo(driver, "Temporizador");
      await openSettings(driver, "General");
      await until(
        "the box to follow the desktop",
        async () => !(await driver.findElement(toggleOf(title)).isSelected()),
      );
      await clickWhenReady(driver, toggleOf(title));
      await until(
        "the on notice",
        async () =>
          (await noticeText(driver)) === "Quillmet se iniciará con la sesión.",
      );
      assert.ok(existsSync(entry), "the entry was not written again");
      await clickWhenReady(driver, toggleOf(title));
      await until(
        "the off notice",
        async () =>
          (await noticeText(driver)) === "Inicio con la sesión desactivado.",
      );
    });
    assert.equal(existsSync(entry), false);
    assert.equal(
      app.readDataJson("quillmet.json").settings.launchOnStartup,
      false,
    );
  } finally {
    await app.stop();
  }
});

test("on a desktop without a tray the settings say so beside its options, until a panel starts", async () => {
  const app = await startQuillmet();
  const environment = desktopEnvironment(app.work);
  let watcher = null;
  const trayNotes = (driver) =>
    driver.findElements(
      By.xpath(
        '//*[@role="note" and contains(normalize-space(), "La bandeja del sistema no está disponible en este escritorio")]',
      ),
    );
  try {
    await waitForPage(app);
    await app.inWindow("main", async (driver) => {
      await openSettings(driver, "General");
      await until(
        "the note that there is no tray",
        async () => (await trayNotes(driver)).length === 1,
      );
      assert.equal(
        await isSelected(
          driver,
          toggleOf("Cerrar ventana mantiene app en bandeja"),
        ),
        true,
      );
    });

    // A panel that starts late: the options work again, and the note goes.
    watcher = startTrayWatcher(environment);
    await watcher.registered();
    await app.inWindow("main", async (driver) => {
      await until(
        "the note to go",
        async () => (await trayNotes(driver)).length === 0,
      );
    });
  } finally {
    watcher?.stop();
    await app.stop();
  }
});
