// Mini mode as a person uses it: start the timer, switch to the mini window
// from the title bar, watch its clock keep step with the main timer, pause
// from the mini window, and find the pause in the main window and on disk.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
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
import { activateMain, activeWindow, press } from "./support/keyPresses.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import {
  boxArgs,
  screen,
  searchWindows,
  windowBox,
  xdotool,
} from "./support/screenWindows.mjs";
import { clickWhenReady, sleep, until } from "./support/waiting.mjs";

const storedDocument = storedDocumentWith({
  projects: [{ ...deepWorkProject, color: "#22C55E" }],
  settings: { colorTheme: "aurora", theme: "dark" },
});

/**
 * The main window's title while a timer runs, shown or hidden: the page
 * writes its clock there ("24:59 - Deep Work | Quillmet").
 */
function mainTitle(environment) {
  const run = (args) =>
    execFileSync("xdotool", args, {
      env: environment,
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    });
  let ids;
  try {
    ids = run(["search", "--name", " \\| Quillmet$"])
      .split("\n")
      .filter(Boolean);
  } catch {
    return null; // no such window yet: xdotool ends with 1
  }
  for (const id of ids) {
    const name = run(["getwindowname", id]).trim();
    if (name !== "Quillmet Mini") return name;
  }
  return null;
}

const seconds = (clock) => {
  const [minutes, rest] = clock.split(":").map(Number);
  return minutes * 60 + rest;
};

const clockOf = (title) => title?.match(/(\d+:\d\d) - /)?.[1] ?? null;

test("mini mode from the title bar follows the main timer and pauses it", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocument),
  });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    await app.inWindow("main", (driver) =>
      driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform(),
    );
    await until("the main timer to run", () => clockOf(mainTitle(environment)));

    await app.inWindow("main", (driver) =>
      clickWhenReady(
        driver,
        By.css('header.titlebar-drag button[title="Modo Mini Flotante"]'),
      ),
    );
    await until("the mini window to replace the main window", () => {
      const titles = windowTitles(environment) ?? [];
      return (
        titles.includes("Quillmet Mini") &&
        !titles.some((title) => title.endsWith("| Quillmet"))
      );
    });

    const readMini = () =>
      app.script(
        "mini",
        `const clock = document.querySelector('[role="timer"]');
         const card = document.querySelector(".mini-window-card");
         return {
           clock: clock ? clock.textContent : null,
           project: card ? card.textContent.includes("Deep Work") : false,
           // The start button's tooltip, which its holder gives.
           toggle: [...document.querySelectorAll("button")].map((b) => b.closest("[title]")?.title)
             .find((title) => ["Pausar", "Reanudar", "Iniciar"].includes(title)) ?? null,
         };`,
      );

    const seen = new Set();
    for (let sample = 0; sample < 3; sample += 1) {
      const main = clockOf(mainTitle(environment));
      const mini = await readMini();
      assert.ok(main, "the main window's title shows no clock");
      assert.match(mini.clock, /^\d\d:\d\d$/);
      assert.ok(mini.project, "the mini card names the project");
      assert.equal(mini.toggle, "Pausar");
      const drift = Math.abs(seconds(main) - seconds(mini.clock));
      assert.ok(drift <= 1, `main ${main}, mini ${mini.clock}`);
      seen.add(mini.clock);
      await until(
        "the mini clock to move on",
        async () => (await readMini()).clock !== mini.clock,
      );
    }
    assert.ok(seen.size >= 2, `the mini clock did not move: ${[...seen]}`);

    await app.inWindow("mini", (driver) =>
      clickWhenReady(driver, By.css('[title="Pausar"] > button')),
    );
    const paused = await until(
      "the mini window to show the pause",
      async () => {
        const mini = await readMini();
        return mini.toggle === "Iniciar" ? mini : null;
      },
      1_000 + 5_000,
    );
    const pausedTitle = await until("the main page to pause", () => {
      const title = mainTitle(environment);
      return title?.startsWith("⏸ ") ? title : null;
    });
    assert.ok(
      Math.abs(seconds(clockOf(pausedTitle)) - seconds(paused.clock)) <= 1,
      `main ${pausedTitle}, mini ${paused.clock}`,
    );
    await sleep(1_500);
    assert.equal(
      (await readMini()).clock,
      paused.clock,
      "a paused clock moved",
    );

    const stored = await until("the pause in the data file", () => {
      const document = app.readStoredDocument();
      return document?.activeTimer?.status === "paused" ? document : null;
    });
    assert.equal(stored.activeTimer.type, "pomodoro");
    assert.equal(stored.activeTimer.startedTimestamp, null);

    // WebDriver's click on this button never returned here: the click hides
    // the window it was made in. The page presses it itself instead.
    await until("a press on the restore button", () =>
      app.script(
        "mini",
        `const button = document.querySelector('button[title="Restaurar Quillmet"]');
         button?.click();
         return Boolean(button);`,
      ),
    );
    await until("the main window to come back, paused", () => {
      const titles = windowTitles(environment) ?? [];
      return (
        !titles.includes("Quillmet Mini") &&
        titles.some((title) => title.startsWith("⏸ "))
      );
    });
  } finally {
    await app.stop();
  }
});

/**
 * Waits for the mini window to show with the keyboard on "Minimizar", and
 * answers the box around the button (room for a ring included) and a shot
 * of it once it is drawn steady (the controls ease in as the window shows).
 */
async function minimizeDrawn(app, environment) {
  await until("the mini window to show", () =>
    app.script("mini", pageReadyScript),
  );
  // Off the window, so that no control is drawn as under the pointer.
  xdotool(environment, "mousemove", "0", "0");
  await until("the mini window to have the keyboard", () => {
    const [id] = searchWindows(environment, "^Quillmet Mini$");
    return id !== undefined && activeWindow(app) === id;
  });
  const minimize = await until("the focus on Minimizar", () =>
    app.script(
      "mini",
      `const active = document.activeElement;
       if (active?.getAttribute("aria-label") !== "Minimizar Quillmet") return null;
       const box = active.getBoundingClientRect();
       return { x: box.left, y: box.top, width: box.width, height: box.height };`,
    ),
  );
  const mini = await until("the mini window on screen", () =>
    windowBox(environment, "^Quillmet Mini$"),
  );
  const box = boxArgs({
    x: Math.round(mini.x + minimize.x) - 6,
    y: Math.round(mini.y + minimize.y) - 6,
    width: Math.round(minimize.width) + 12,
    height: Math.round(minimize.height) + 12,
  });
  const shot = join(app.work, "minimize.png");
  const again = join(app.work, "minimize-again.png");
  screen(environment, "shot", shot, ...box);
  await until("the button drawn steady", () => {
    const same = screen(environment, "changed", shot, again, ...box) === "same";
    if (!same) screen(environment, "shot", shot, ...box);
    return same;
  });
  /** Waits until the button is drawn otherwise than in the shot. */
  const redrawn = (what) =>
    until(
      what,
      () => screen(environment, "changed", shot, again, ...box) === "different",
    );
  return { redrawn };
}

test("the mini window opened with the pointer rings no control until a key is pressed", async () => {
  const app = await startQuillmet({ files: dataFiles(storedDocument) });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    // A click of the pointer itself on the title bar's button.
    const button = await until("the mini mode button's place", () =>
      app.script(
        "main",
        `const box = document.querySelector('header.titlebar-drag button[title="Modo Mini Flotante"]')
           ?.getBoundingClientRect();
         return box ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : null;`,
      ),
    );
    const main = await until("the main window on screen", () =>
      windowBox(environment, "^Quillmet$"),
    );
    xdotool(
      environment,
      "mousemove",
      String(Math.round(main.x + button.x)),
      String(Math.round(main.y + button.y)),
    );
    xdotool(environment, "click", "1");
    const { redrawn } = await minimizeDrawn(app, environment);
    // A key the button ignores: the keyboard is in use, so the ring shows.
    xdotool(environment, "key", "Right");
    await redrawn("the ring drawn at the key press");
  } finally {
    await app.stop();
  }
});

test("the mini window opened by its key rings the control it gives the keyboard to", async () => {
  const app = await startQuillmet({ files: dataFiles(storedDocument) });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    await activateMain(app);
    press(app, "ctrl+m");
    const { redrawn } = await minimizeDrawn(app, environment);
    // The ring goes with the focus: it was there.
    await app.script("mini", "document.activeElement.blur();");
    await redrawn("the ring to go with the focus");
  } finally {
    await app.stop();
  }
});
