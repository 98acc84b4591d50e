// What the end-to-end tests ask of the test desktop itself, beside the
// driver: its display and bus, the windows on screen, the tray menu, and
// the data file a run starts from.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { searchWindows } from "./screenWindows.mjs";
import { until } from "./waiting.mjs";

/** The test desktop's display and bus, which the harness writes into its folder. */
export function desktopEnvironment(work) {
  const display = readFileSync(join(work, "display"), "utf8").trim();
  const bus = readFileSync(join(work, "bus"), "utf8").split("\n")[0].trim();
  return {
    ...process.env,
    DISPLAY: `:${display}`,
    DBUS_SESSION_BUS_ADDRESS: bus,
  };
}

// A window that closes while a tool walks the window tree makes it print
// an X error; that is no failure of the program, so its errors are not shown.
function quietly(command, args, environment) {
  return execFileSync(command, args, {
    env: environment,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "ignore"],
  });
}

/**
 * Ids of the mapped top-level windows whose title matches `namePattern`; a
 * listing that met a window on its way out is read again, never taken for
 * "no window".
 */
export const visibleWindows = searchWindows;

/**
 * The titles of the desktop's mapped top-level windows, or null when a
 * window went away while wmctrl read the list (it then fails with
 * BadWindow), so that a probe asks again.
 */
export function windowTitles(environment) {
  try {
    return quietly("wmctrl", ["-l"], environment)
      .split("\n")
      .filter(Boolean)
      .map((line) => line.split(/\s+/).slice(3).join(" "));
  } catch {
    return null;
  }
}

function gdbusCall(environment, destination, objectPath, method, ...args) {
  return execFileSync(
    "gdbus",
    [
      "call",
      "--session",
      "--dest",
      destination,
      "--object-path",
      objectPath,
      "--method",
      method,
      ...args,
    ],
    { env: environment, encoding: "utf8" },
  );
}

/**
 * Clicks "Salir" in the tray menu, as a person quits the program, and waits
 * until none of its windows is left on the desktop.
 */
export async function quitFromTray(environment) {
  const names = gdbusCall(
    environment,
    "org.freedesktop.DBus",
    "/org/freedesktop/DBus",
    "org.freedesktop.DBus.ListNames",
  );
  const item = names.match(/org\.kde\.StatusNotifierItem-\d+-1/)?.[0];
  assert.ok(item, `no tray item on the bus: ${names}`);
  // Entries in menu order: 1 "Abrir Quillmet", 2 "Salir".
  gdbusCall(
    environment,
    item,
    "/MenuBar",
    "com.canonical.dbusmenu.Event",
    "2",
    "clicked",
    "<0>",
    "0",
  );
  await until(
    "the program to end",
    () => windowTitles(environment)?.length === 0,
    10_000,
  );
}

export const deepWorkProject = {
  id: "proj-deepwork",
  name: "Deep Work",
  color: "#8B5CF6",
  createdAt: "2026-01-01T00:00:00.000Z",
};

/** A pomodoro paused ten minutes in, its last heartbeat a minute ago: the
 * recovery offer's timer. */
export function pausedPomodoro(now, fields = {}) {
  return {
    type: "pomodoro",
    status: "paused",
    startedTimestamp: null,
    accumulatedElapsedSec: 600,
    targetDurationSec: 1500,
    projectId: deepWorkProject.id,
    distractions: [],
    blockerWarnings: 0,
    presetId: "preset-classic",
    currentCycle: 1,
    lastHeartbeat: now - 60_000,
    ...fields,
  };
}

/** A stored document with Deep Work as its one project and nothing else, but for `fields`. */
export function storedDocumentWith(fields = {}) {
  return {
    schemaVersion: 2,
    projects: [deepWorkProject],
    tasks: [],
    sessions: [],
    presets: [],
    settings: {},
    activeTimer: null,
    ...fields,
  };
}

/** The files of `startQuillmet` that give the program `document` as its data file. */
export function dataFiles(document) {
  return { "bin/data/quillmet.json": JSON.stringify(document, null, 2) };
}

/** A script that clicks the button showing exactly this text, as a person picks it by its words. */
export function clickButtonScript(text) {
  return `const button = [...document.querySelectorAll('button')].find((candidate) => candidate.textContent.trim() === ${JSON.stringify(text)});
    if (!button) return false;
    button.click();
    return true;`;
}

/** A script that clicks the first element of `selector` whose words include `text`; false while there is none. */
export function clickByTextScript(selector, text) {
  return `const found = [...document.querySelectorAll(${JSON.stringify(selector)})].find(
      (element) => element.textContent.replace(/\\s+/g, " ").includes(${JSON.stringify(text)}));
    if (!found) return false;
    found.click();
    return true;`;
}

/** A script that answers the text of the page's notice, "" while there is none. */
export const noticeScript = `return document.querySelector('[role="status"], [role="alert"]')?.textContent ?? "";`;
