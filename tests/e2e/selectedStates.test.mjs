// What each theme shows of a state, as the X server draws it: the selected
// mode tab and the sidebar's active view stand out at least 3:1 from their
// bars, today's ring shows on a full day of the month grid, the settings
// tabs keep to one row, and the daily goal's row keeps each of its parts on
// one line, at the default and at the smallest window size, where the mode
// tabs keep to one row and the timer's controls stay in sight. The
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
  contrastOf,
  inset,
  keepShot,
  onScreen,
  screen,
  windowBox,
  xdotool,
} from "./support/screenWindows.mjs";
import { until } from "./support/waiting.mjs";

// Five hours today against a goal of four: the goal reached, today full.
function sessionsToday() {
  const start = new Date();
  start.setHours(0, 5, 0, 0);
  return [
    {
      id: "session-today",
      projectId: "proj-deepwork",
      startedAt: start.toISOString(),
      endedAt: new Date(start.getTime() + 5 * 3600_000).toISOString(),
      durationSec: 5 * 3600,
      type: "pomodoro",
    },
  ];
}

// Page boxes, {x, y, width, height}, of the elements each selector names.
const boxesScript = `
  const place = (element) => {
    if (!element) return null;
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left), y: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) };
  };
  return Object.fromEntries(Object.entries(arguments[0]).map(([name, selector]) => [name, place(document.querySelector(selector))]));`;

// The lines each part of the goal row takes, the mode tabs' rows and
// whether the play button is inside the window.
const layoutScript = `
  const lines = (element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
  };
  const goal = [...document.querySelectorAll("main div")].find((element) => element.textContent === "Meta Diaria");
  const badge = document.querySelector(".animate-pulse-glow");
  const figures = goal?.parentElement?.nextElementSibling;
  const tabs = [...document.querySelectorAll("main [aria-pressed]")].filter((button) => button.closest(".glass-subtle"));
  const play = document.querySelector("main [data-timer-main-control]");
  return {
    goalLines: goal && lines(goal),
    badgeLines: badge && lines(badge),
    figureLines: figures && lines(figures),
    tabRows: new Set(tabs.map((tab) => Math.round(tab.getBoundingClientRect().top))).size,
    playInSight: Boolean(play) && play.getBoundingClientRect().bottom <= window.innerHeight,
  };`;

// The rows of the settings tab bar, none while it is not shown.
const tabRowsScript = `
  const tabs = [...document.querySelectorAll('[role="tab"]')];
  return tabs.length && new Set(tabs.map((tab) => Math.round(tab.getBoundingClientRect().top))).size;`;

const clickTextScript = `
  const button = [...document.querySelectorAll("button")].find((candidate) => candidate.textContent.trim() === arguments[0]);
  if (!button) return false;
  button.click();
  return true;`;

async function shotOf(app, environment, name) {
  const window = windowBox(environment, "^Quillmet$");
  const shot = join(app.work, `${name}.png`);
  // A frame after the click: the view has drawn once the page says so.
  await app.script(
    "main",
    "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));",
  );
  screen(environment, "shot", shot);
  keepShot(shot, `${name}.png`);
  return { window, shot };
}

const luminance = (environment, shot, box) =>
  Number(screen(environment, "luminance", shot, ...boxArgs(box)));

for (const [theme, mode] of [
  ["aurora", "dark"],
  ["aurora", "light"],
  ["lumivale-aero", "dark"],
  ["lumivale-aero", "light"],
  ["oled", "dark"],
]) {
  test(`${theme} ${mode}: selected items, today on a full day and the goal row show`, async () => {
    const app = await startQuillmet({
      files: dataFiles(
        storedDocumentWith({
          sessions: sessionsToday(),
          settings: { colorTheme: theme, theme: mode, dailyGoalMin: 240 },
        }),
      ),
    });
    const name = `${theme}-${mode}`;
    const failures = [];
    const expect = (condition, message) => {
      if (!condition) failures.push(message);
    };
    try {
      const environment = desktopEnvironment(app.work);
      await until("the main page to show", () =>
        app.script("main", pageReadyScript),
      );
      await until("the goal to be reached", () =>
        app.script(
          "main",
          "return document.querySelector('.animate-pulse-glow') !== null",
        ),
      );
      const boxes = await app.script("main", boxesScript, {
        tab: "main .glass-subtle [aria-pressed='true']",
        otherTab: "main .glass-subtle [aria-pressed='false']",
        view: "nav [aria-current='page']",
        otherView: "nav button:not([aria-current])",
      });
      const timer = await shotOf(app, environment, `${name}-timer`);
      for (const [what, selected, other] of [
        ["mode tab", boxes.tab, boxes.otherTab],
        ["sidebar view", boxes.view, boxes.otherView],
      ]) {
        // The middle of each pill, clear of its edge and most of its text.
        const ratio = contrastOf(
          luminance(
            environment,
            timer.shot,
            inset(onScreen(timer.window, selected), 4),
          ),
          luminance(
            environment,
            timer.shot,
            inset(onScreen(timer.window, other), 4),
          ),
        );
        expect(
          ratio >= 3,
          `the selected ${what} stands out ${ratio.toFixed(2)}:1`,
        );
      }
      const wide = await app.script("main", layoutScript);
      expect(
        wide.goalLines === 1 && wide.badgeLines === 1 && wide.figureLines === 1,
        `the goal row's parts take ${JSON.stringify(wide)} lines at the default size`,
      );

      await app.script("main", clickTextScript, "Calendario");
      const today = await until(
        "today's cell",
        async () =>
          (
            await app.script("main", boxesScript, {
              today: "[aria-current='date']",
            })
          ).today,
      );
      const calendar = await shotOf(app, environment, `${name}-calendar`);
      // The ring lies 2 to 4 px outside the cell, the card 5 to 7 px out (the
      // next cell begins 8 px out).
      const middle = {
        y: today.y + Math.round(today.height / 3),
        height: Math.round(today.height / 3),
      };
      const ring = luminance(
        environment,
        calendar.shot,
        onScreen(calendar.window, { x: today.x - 4, width: 2, ...middle }),
      );
      const card = luminance(
        environment,
        calendar.shot,
        onScreen(calendar.window, { x: today.x - 7, width: 2, ...middle }),
      );
      expect(
        contrastOf(ring, card) >= 3,
        `today's ring on a full day stands out ${contrastOf(ring, card).toFixed(2)}:1`,
      );

      await app.script("main", clickTextScript, "Ajustes");
      const settingsRows = await until("the settings tabs", () =>
        app.script("main", tabRowsScript),
      );
      expect(settingsRows === 1, `the settings tabs take ${settingsRows} rows`);

      await app.script("main", clickTextScript, "Temporizador");
      const id = xdotool(
        environment,
        "search",
        "--onlyvisible",
        "--name",
        "^Quillmet$",
      )
        .trim()
        .split("\n")[0];
      xdotool(environment, "windowsize", id, "940", "640");
      const small = await until(
        "the smallest size to be laid out",
        async () => {
          const [width, height] = await app.script(
            "main",
            "return [window.innerWidth, window.innerHeight]",
          );
          return (
            width <= 940 &&
            height <= 640 &&
            (await app.script("main", layoutScript))
          );
        },
      );
      await shotOf(app, environment, `${name}-smallest`);
      expect(
        small.goalLines === 1 &&
          small.badgeLines === 1 &&
          small.figureLines === 1,
        `the goal row's parts take ${JSON.stringify(small)} lines at the smallest size`,
      );
      expect(
        small.tabRows === 1,
        `the mode tabs take ${small.tabRows} rows at the smallest size`,
      );
      expect(
        small.playInSight,
        "the play button is below the fold at the smallest size",
      );
    } finally {
      await app.stop();
    }
    assert.deepEqual(failures, [], name);
  });
}
