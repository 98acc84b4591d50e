// The program as the X server shows it: on the dark themes the open list of
// a drop-down (the toolkit's popup, which no page test can see) must not
// stand out lighter than the card it opens over, and on every theme, light
// Lumivale Aero included, every Tab stop of the timer tab must change what
// is on screen, so that the keyboard's place is never lost from sight. The
// screenshots are kept in $QUILLMET_SCREENS when that is set, for a person
// to look at.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import {
  dataFiles,
  desktopEnvironment,
  storedDocumentWith,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import {
  boxArgs,
  inset,
  keepShot,
  screen,
  unframedWindows,
  windowBox,
  xdotool,
} from "./support/screenWindows.mjs";
import { until } from "./support/waiting.mjs";

// Five rows, so that the one selected row is not most of the list's pixels.
const projects = ["Tesis doctoral", "Deep Work", "Lectura", "Correo"].map(
  (name, index) => ({
    id: `proj-${index}`,
    name,
    color: "#8B5CF6",
    createdAt: "2026-01-01T00:00:00.000Z",
  }),
);

// The timer's project list and the card around it, in page pixels.
const projectListScript = `
  const select = [...document.querySelectorAll(".app-shell main select")].find(
    (candidate) => [...candidate.options].some((option) => option.text === "Deep Work"),
  );
  if (!select) return null;
  select.scrollIntoView({ block: "center" });
  const card = select.closest(".glass, .glass-subtle, .glass-strong");
  const place = (element) => {
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left), y: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) };
  };
  return { select: place(select), card: place(card) };`;

// Names the focused element for the failure text, and tells whether the
// focus has come back to where the walk began.
const focusScript = `
  const element = document.activeElement;
  if (!document.hasFocus()) return { name: "nothing: the focus left the page", seen: false, left: true };
  if (!element || element === document.body) return { name: "nothing in the page", seen: false };
  const seen = element.dataset.tabWalk === "seen";
  element.dataset.tabWalk = "seen";
  const label = element.getAttribute("aria-label") || element.getAttribute("title") ||
    element.getAttribute("placeholder") || element.textContent.trim().slice(0, 40);
  return { name: element.tagName.toLowerCase() + " " + JSON.stringify(label), seen };`;

async function openListIsNoLighterThanItsCard(app, environment, theme) {
  const window = windowBox(environment, "^Quillmet$");
  const place = await until("the timer's project list", () =>
    app.script("main", projectListScript),
  );
  const before = new Set(
    unframedWindows(environment).map((window) => window.id),
  );
  const x = window.x + place.select.x + Math.round(place.select.width / 2);
  const y = window.y + place.select.y + Math.round(place.select.height / 2);
  xdotool(environment, "mousemove", String(x), String(y));
  xdotool(environment, "click", "1");
  const popup = await until("the open list to show", () => {
    // The largest new one: a tooltip may come up beside it.
    const windows = unframedWindows(environment).filter(
      (window) => !before.has(window.id),
    );
    if (windows.length === 0) return null;
    return windows.sort((a, b) => b.width * b.height - a.width * a.height)[0];
  });
  const shot = join(app.work, `${theme}-open-list.png`);
  screen(environment, "shot", shot);
  keepShot(shot, `${theme}-open-list.png`);
  const card = {
    x: window.x + place.card.x,
    y: window.y + place.card.y,
    width: place.card.width,
    height: place.card.height,
  };
  const listLuminance = Number(
    screen(environment, "luminance", shot, ...boxArgs(inset(popup, 2))),
  );
  const cardLuminance = Number(
    screen(environment, "luminance", shot, ...boxArgs(inset(card, 8))),
  );
  xdotool(environment, "key", "Escape");
  await until("the open list to close", () =>
    unframedWindows(environment).every((window) => window.id !== popup.id),
  );
  assert.ok(
    listLuminance <= cardLuminance,
    `${theme}: the open list at ${JSON.stringify(popup)} (luminance ${listLuminance}) is lighter than its card (${cardLuminance})`,
  );
}

async function everyTabStopShows(app, environment, theme) {
  const window = windowBox(environment, "^Quillmet$");
  await app.script("main", "document.activeElement?.blur(); return true;");
  let previous = join(app.work, `${theme}-tab-0.png`);
  screen(environment, "shot", previous, ...boxArgs(window));
  const unseen = [];
  const walked = [];
  for (let stop = 1; stop <= 80; stop += 1) {
    xdotool(environment, "key", "Tab");
    const focused = await app.script("main", focusScript);
    if (focused.seen) {
      // Still on the last stop: the key took the focus out of the page (to
      // the toolkit's side of the window), where no ring shows.
      if (focused.name === walked.at(-1)) {
        unseen.push(
          `${stop}: nothing, the focus stayed on ${focused.name} out of the page`,
        );
      }
      break;
    }
    walked.push(focused.name);
    // The focus gone to the toolkit's side of the window: the page shows no
    // ring, whatever else the key redraws there.
    if (focused.left) {
      unseen.push(`${stop}: ${focused.name}`);
      continue;
    }
    const shot = join(app.work, `${theme}-tab-${stop}.png`);
    // The page draws the ring a frame or so after the key; one shot may
    // take seconds on a loaded machine.
    const changed = await until(
      `Tab stop ${stop} to be drawn`,
      () =>
        screen(environment, "changed", previous, shot, ...boxArgs(window)) ===
        "different",
      20_000,
    ).catch(() => false);
    if (!changed) unseen.push(`${stop}: ${focused.name}`);
    if (stop <= 3 || !changed) keepShot(shot, `${theme}-tab-${stop}.png`);
    previous = shot;
  }
  assert.deepEqual(unseen, [], `${theme}: Tab stops that change no pixel`);
  // The walk went round the whole tab: past the note field, back to the start.
  assert.ok(
    walked.includes('input "Nota"'),
    `${theme}: the Tab walk missed the note field: ${walked.join(" | ")}`,
  );
}

// The open list is checked on the dark sets, where a light one stands out;
// the Tab walk on every set, Lumivale Aero's light one included.
for (const [theme, mode] of [
  ["aurora", "dark"],
  ["lumivale-aero", "dark"],
  ["oled", "dark"],
  ["lumivale-aero", "light"],
]) {
  const checks =
    mode === "dark"
      ? [openListIsNoLighterThanItsCard, everyTabStopShows]
      : [everyTabStopShows];
  const title =
    mode === "dark"
      ? "the open list matches the card, every Tab stop shows"
      : "every Tab stop shows";
  test(`${theme} ${mode}: ${title}`, async () => {
    const app = await startQuillmet({
      files: dataFiles(
        storedDocumentWith({
          projects,
          settings: { colorTheme: theme, theme: mode },
        }),
      ),
    });
    try {
      const environment = desktopEnvironment(app.work);
      await until("the main page to show", () =>
        app.script("main", pageReadyScript),
      );
      // Both looks are checked, so that one run tells of both.
      const failures = [];
      for (const check of checks) {
        await check(app, environment, `${theme}-${mode}`).catch((error) =>
          failures.push(error.message),
        );
      }
      assert.deepEqual(failures, []);
    } finally {
      await app.stop();
    }
  });
}
