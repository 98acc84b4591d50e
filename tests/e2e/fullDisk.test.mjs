// A nearly full disk under a running timer, in the real program: the data
// folder is a small tmpfs of its own, filled until the whole document no
// longer fits while the timer's small file still does. A change refused
// there stays reported while the heartbeats go on, and the first heartbeat
// after room is back stores it; a phase that ends there is not lost: the
// timer beside the document stays that phase, so a kill and a new start
// offer it for recovery.
import assert from "node:assert/strict";
import {
  mkdirSync,
  mkdtempSync,
  rmSync,
  statfsSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import {
  dataFiles,
  deepWorkProject,
  desktopEnvironment,
  storedDocumentWith,
  windowTitles,
} from "./support/desktopTools.mjs";
import { onSmallDisk } from "./support/smallDisk.mjs";
import {
  pageReadyScript,
  programPid,
  startQuillmet,
} from "./support/quillmet.mjs";
import { clickWhenReady, typeInto, until } from "./support/waiting.mjs";

const dataTabErrorPrefix = "No se pudo leer o guardar el almacenamiento: ";
const noSpaceText = /No space left on device \(os error 28\)/;

/** A history long enough that the document takes several pages of the disk. */
function history(count) {
  return Array.from({ length: count }, (_, index) => {
    const start = Date.UTC(2026, 0, 1, 8) + index * 3_600_000;
    return {
      id: `sess-${index}`,
      projectId: deepWorkProject.id,
      startedAt: new Date(start).toISOString(),
      endedAt: new Date(start + 1_500_000).toISOString(),
      durationSec: 1500,
      type: "pomodoro",
      note: `Sesión número ${index} de la historia guardada`,
      distractions: [],
      blockerWarnings: 0,
    };
  });
}

const settings = {
  sound: false,
  enableFocusRating: false,
  autoStartBreaks: true,
};

/**
 * Runs `body(work)` with the run's data folder (`work`/bin/data) on a tmpfs
 * of its own, and unmounts it and removes the run's folder however the body
 * ends. The body must stop the program with `keepFiles`.
 */
async function withSmallDataDisk(body) {
  const work = mkdtempSync(join(tmpdir(), "quillmet-e2e-"));
  const dataFolder = join(work, "bin", "data");
  mkdirSync(dataFolder, { recursive: true, mode: 0o700 });
  try {
    return await onSmallDisk(dataFolder, () => body(work, dataFolder));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

/**
 * Fills the disk of `folder` so that `roomLeft` bytes stay free: room for
 * the timer's file and its replacement, none for the document. Answers the
 * filler's path.
 */
function fillDisk(folder, roomLeft) {
  const filler = join(folder, "filler");
  const { bavail, bsize } = statfsSync(folder);
  writeFileSync(filler, Buffer.alloc(Number(bavail) * bsize - roomLeft, 1));
  const left = Number(statfsSync(folder).bavail) * bsize;
  assert.ok(left <= roomLeft, `${left} bytes left`);
  return filler;
}

function pageVisible(app) {
  return until("the page to become visible", () =>
    app.script("main", pageReadyScript),
  );
}

function press(app, key) {
  return app.inWindow("main", (driver) =>
    driver.actions().keyDown(key).keyUp(key).perform(),
  );
}

/** The seconds left on the running countdown as the window title shows them, or null. */
function titleSecondsLeft(environment) {
  for (const title of windowTitles(environment) ?? []) {
    const clock = /^(\d\d):(\d\d) - Deep Work \| Quillmet$/.exec(title);
    if (clock) return Number(clock[1]) * 60 + Number(clock[2]);
  }
  return null;
}

/** Waits until the countdown shows `seconds` or less left. */
function untilSecondsLeft(environment, what, seconds, timeoutMs = 30_000) {
  return until(
    what,
    () => {
      const left = titleSecondsLeft(environment);
      return left !== null && left <= seconds;
    },
    timeoutMs,
  );
}

/** The data tab's report of the store's failed save, "" while there is none. */
function dataTabError(app) {
  return app.script(
    "main",
    `return [...document.querySelectorAll("p")]
       .map((paragraph) => paragraph.textContent)
       .find((text) => text.startsWith(${JSON.stringify(dataTabErrorPrefix)})) ?? "";`,
  );
}

const projectNames = (document) =>
  (document?.projects ?? []).map((project) => project.name);

test("a project refused by a full disk stays reported through the heartbeats and is stored by the first one after room is back", async () => {
  await withSmallDataDisk(async (work, dataFolder) => {
    const document = storedDocumentWith({ settings, sessions: history(200) });
    const app = await startQuillmet({ work, files: dataFiles(document) });
    try {
      const environment = desktopEnvironment(work);
      await pageVisible(app);
      await press(app, Key.SPACE);
      await until("the running timer beside the document", () =>
        app.readStoredDocument()?.activeTimer?.status === "running"
          ? true
          : null,
      );
      const dataFileBytes = app.readDataFile("quillmet.json").length;
      const filler = fillDisk(dataFolder, 12 * 1024);
      assert.ok(
        dataFileBytes > 12 * 1024,
        `a data file of ${dataFileBytes} bytes`,
      );

      // The heartbeats still fit beside the document.
      const before = app.readStoredDocument().activeTimer.lastHeartbeat;
      await until("a heartbeat on the full disk", () =>
        app.readStoredDocument()?.activeTimer?.lastHeartbeat > before
          ? true
          : null,
      );

      await app.inWindow("main", async (driver) => {
        await clickWhenReady(
          driver,
          By.css('button[aria-label="Gestionar proyectos"]'),
        );
        await typeInto(
          driver,
          By.css('input[aria-label="Nombre del proyecto"]'),
          "Lleno",
        );
        await clickWhenReady(
          driver,
          By.xpath("//button[normalize-space()='Crear']"),
        );
        // The editor keeps the name and shows why it was not saved.
        await until("the editor to report the failure", async () =>
          noSpaceText.test(
            await driver.executeScript("return document.body.innerText"),
          ),
        );
        await clickWhenReady(
          driver,
          By.xpath("//button[normalize-space()='Cerrar']"),
        );
        await clickWhenReady(
          driver,
          By.xpath("//nav//button[normalize-space()='Ajustes']"),
        );
        await clickWhenReady(
          driver,
          By.xpath("//*[@role='tab' and normalize-space()='Datos & Respaldo']"),
        );
      });
      const refused = await until("the failed save reported", () =>
        dataTabError(app),
      );
      assert.match(refused, noSpaceText);
      const leftWhenRefused = titleSecondsLeft(environment);

      // Two heartbeats later the project is still stored nowhere, and the data tab still says so.
      await untilSecondsLeft(
        environment,
        "two heartbeats",
        leftWhenRefused - 11,
      );
      assert.match(await dataTabError(app), noSpaceText);
      assert.ok(
        !projectNames(app.readDataJson("quillmet.json")).includes("Lleno"),
      );
      assert.equal(app.readStoredDocument().activeTimer?.status, "running");

      rmSync(filler);
      await until(
        "the project in the data file",
        () => projectNames(app.readDataJson("quillmet.json")).includes("Lleno"),
        20_000,
      );
      await until(
        "the error to clear",
        async () => (await dataTabError(app)) === "",
      );
      const stored = app.readStoredDocument();
      assert.equal(stored.sessions.length, 200);
      assert.equal(stored.activeTimer?.status, "running");
    } finally {
      await app.stop({ keepFiles: true });
    }
  });
});

test("a phase that ends on a full disk is offered again at the next start, not the phase after it", async () => {
  await withSmallDataDisk(async (work, dataFolder) => {
    const interrupted = {
      type: "pomodoro",
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 1488,
      targetDurationSec: 1500,
      projectId: deepWorkProject.id,
      taskId: "",
      distractions: [],
      blockerWarnings: 0,
      currentCycle: 1,
      note: "",
      lastHeartbeat: Date.now() - 60_000,
    };
    const document = storedDocumentWith({
      settings,
      sessions: history(200),
      activeTimer: interrupted,
    });
    const first = await startQuillmet({ work, files: dataFiles(document) });
    let second;
    try {
      const environment = desktopEnvironment(work);
      await pageVisible(first);
      await first.inWindow("main", (driver) =>
        clickWhenReady(
          driver,
          By.xpath("//button[normalize-space()='Reanudar sesión en curso']"),
        ),
      );
      await until("the resumed timer stored", () =>
        first.readStoredDocument()?.activeTimer?.status === "paused"
          ? true
          : null,
      );
      const filler = fillDisk(dataFolder, 12 * 1024);
      await press(first, Key.SPACE);
      await until("the running phase beside the document", () =>
        first.readStoredDocument()?.activeTimer?.status === "running"
          ? true
          : null,
      );
      // The phase ends, its session's save fails, and the break starts on
      // its own; two of the break's heartbeats go by.
      await until(
        "the break",
        () => titleSecondsLeft(environment) > 60,
        30_000,
      );
      await untilSecondsLeft(
        environment,
        "two heartbeats of the break",
        5 * 60 - 11,
      );

      const stored = first.readStoredDocument();
      assert.equal(
        stored.sessions.length,
        200,
        "the session is stored nowhere",
      );
      assert.equal(
        stored.activeTimer?.type,
        "pomodoro",
        JSON.stringify(stored.activeTimer),
      );
      assert.equal(stored.activeTimer?.status, "running");
      const storedSeconds =
        stored.activeTimer.accumulatedElapsedSec +
        Math.floor(
          (stored.activeTimer.lastHeartbeat -
            stored.activeTimer.startedTimestamp) /
            1000,
        );

      process.kill(programPid(work), "SIGKILL");
      await first.stop({ keepFiles: true });
      rmSync(filler);

      second = await startQuillmet({ work });
      await pageVisible(second);
      const offer = await until("the recovery offer", () =>
        second.script(
          "main",
          "return document.querySelector('[role=dialog]')?.textContent ?? null;",
        ),
      );
      assert.match(offer, /Sesión previa detectada/);
      assert.match(offer, new RegExp(`\\(${storedSeconds}s\\)`));
      assert.ok(storedSeconds >= 1488, `${storedSeconds} s offered`);
    } finally {
      await second?.stop({ keepFiles: true });
      await first.stop({ keepFiles: true });
    }
  });
});
