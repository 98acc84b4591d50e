// The page's date fields as a person sees and a screen reader hears them.
// On every theme and mode, and on a light and a dark desktop, an empty export
// filter shows its format (not a date) at a readable contrast, and the month
// it opens is drawn in the page's colours with readable days, a visible
// today and chosen day, all measured from the X server's pixels. In the
// session form, the keyboard alone opens the month, moves through it and
// chooses a day, Escape closes it and not the form, and the accessibility
// bus names the field and each day as the focus reaches them. The
// screenshots are kept in $QUILLMET_SCREENS when that is set.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { focusesHeard, listenToBus } from "./support/accessibility.mjs";
import { activateMain } from "./support/keyPresses.mjs";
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

const spokenFormat = new Intl.DateTimeFormat("es", {
  weekday: "long",
  day: "numeric",
  month: "long",
  year: "numeric",
});
const dayFrom = (days) => {
  const day = new Date();
  day.setHours(12, 0, 0, 0);
  day.setDate(day.getDate() + days);
  return day;
};
const spoken = (days) => spokenFormat.format(dayFrom(days));
const written = (days) => {
  const day = dayFrom(days);
  const pad = (value) => String(value).padStart(2, "0");
  return `${pad(day.getDate())}/${pad(day.getMonth() + 1)}/${day.getFullYear()}`;
};

const clickTextScript = `
  const target = [...document.querySelectorAll("button, [role='tab']")].find((candidate) => candidate.textContent.trim() === arguments[0]);
  if (!target) return false;
  target.click();
  return true;`;

// The box of an element in the page, brought into sight first unless the
// second argument is false.
const boxScript = `
  const element = document.querySelector(arguments[0]);
  if (!element) return null;
  if (arguments[1] !== false) element.scrollIntoView({ block: "center" });
  const box = element.getBoundingClientRect();
  return { x: Math.round(box.left), y: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) };`;

// The open month: its colour and the boxes of the days a person looks at.
const monthScript = `
  const popup = document.querySelector(".field-popup");
  if (!popup || !popup.matches(":popover-open")) return null;
  const place = (element) => {
    if (!element) return null;
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left), y: Math.round(box.top), width: Math.round(box.width), height: Math.round(box.height) };
  };
  const cells = [...popup.querySelectorAll("[role='gridcell']")];
  const plain = cells.find((cell) => !cell.matches("[aria-current], [aria-selected='true'], [tabindex='0'], .month-picker-outside, [aria-disabled]"));
  return {
    background: getComputedStyle(popup).backgroundColor,
    popup: place(popup),
    header: place(popup.querySelector("th")),
    plain: place(plain),
    outside: place(popup.querySelector(".month-picker-outside:not([aria-current]):not([tabindex='0'])")),
    today: place(popup.querySelector("[aria-current='date']")),
    selected: place(popup.querySelector("[aria-selected='true']")),
    focused: document.activeElement?.getAttribute("aria-label") ?? null,
  };`;

// The place of the message a field names as its description, once it says its text is wrong.
const messageScript = `
  const field = document.querySelector(arguments[0]);
  const message = field.getAttribute("aria-invalid") === "true" && document.getElementById(field.getAttribute("aria-describedby"));
  if (!message) return null;
  const range = document.createRange();
  // The words alone, without the sign before them.
  range.selectNodeContents(message.lastChild);
  const box = range.getBoundingClientRect();
  return { x: Math.round(box.left) - 2, y: Math.round(box.top), width: Math.round(box.width) + 4, height: Math.round(box.height) };`;

const focusedScript =
  "return document.activeElement === document.querySelector(arguments[0]);";

// Which element has the focus, told apart from its neighbours.
const focusNameScript = `
  const element = document.activeElement;
  return element ? [element.tagName, element.id, element.getAttribute("aria-label"), element.textContent.slice(0, 40)].join("|") : "";`;

const frameScript =
  "return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));";

function luminanceOfCss(colour) {
  const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
  const linear = (channel) => {
    const value = channel / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

function pressKey(environment, key) {
  xdotool(environment, "key", "--clearmodifiers", key);
}

function clickAt(environment, window, box, dx) {
  xdotool(
    environment,
    "mousemove",
    String(window.x + box.x + dx),
    String(window.y + box.y + Math.round(box.height / 2)),
  );
  xdotool(environment, "click", "1");
}

async function shotOf(app, environment, name) {
  await app.script("main", frameScript);
  const shot = join(app.work, `${name}.png`);
  screen(environment, "shot", shot);
  keepShot(shot, `${name}.png`);
  return shot;
}

/** The contrast of a box's text to its ground, in a shot of the screen. */
const inkOf = (environment, shot, box) =>
  Number(screen(environment, "ink", shot, ...boxArgs(box)));

/** The median relative luminance of a box, in a shot of the screen. */
const luminanceOf = (environment, shot, box) =>
  Number(screen(environment, "luminance", shot, ...boxArgs(box)));

const desktopIni = (dark) => ({
  "home/.config/gtk-3.0/settings.ini": `[Settings]\ngtk-enable-animations=false\ngtk-application-prefer-dark-theme=${dark}\n`,
});

for (const [theme, mode, darkDesktop] of [
  ["aurora", "dark", false],
  ["aurora", "light", true],
  ["aurora", "system", true],
  ["lumivale-aero", "dark", false],
  ["lumivale-aero", "light", false],
  ["lumivale-aero", "system", false],
  ["oled", "dark", false],
]) {
  const name = `${theme}-${mode}-${darkDesktop ? "dark" : "light"}-desktop`;
  test(`${name}: an empty filter reads as empty and its month is drawn in the theme`, async (t) => {
    const app = await startQuillmet({
      files: {
        ...dataFiles(
          storedDocumentWith({ settings: { colorTheme: theme, theme: mode } }),
        ),
        ...desktopIni(darkDesktop),
      },
    });
    const failures = [];
    const measured = [];
    const expect = (condition, message) => {
      measured.push(message);
      if (!condition) failures.push(message);
    };
    try {
      const environment = desktopEnvironment(app.work);
      await until("the main page to show", () =>
        app.script("main", pageReadyScript),
      );
      await app.script("main", clickTextScript, "Ajustes");
      await until("the data tab", () =>
        app.script("main", clickTextScript, "Datos & Respaldo"),
      );
      const filter = 'input[aria-label="Desde:"]';
      const field = await until("the export filter", () =>
        app.script("main", boxScript, filter),
      );
      assert.deepEqual(
        await app.script(
          "main",
          "const field = document.querySelector(arguments[0]); return [field.value, field.placeholder];",
          filter,
        ),
        ["", "dd/mm/aaaa"],
      );
      const window = windowBox(environment, "^Quillmet$");
      const empty = await shotOf(app, environment, `${name}-empty-filter`);
      // The text's part of the field, clear of its edge and its button.
      const hint = inkOf(
        environment,
        empty,
        onScreen(window, {
          x: field.x + 10,
          y: field.y + 5,
          width: 76,
          height: field.height - 10,
        }),
      );
      expect(hint >= 4.5, `the empty filter's format reads ${hint}:1`);
      const button = await app.script(
        "main",
        boxScript,
        'input[aria-label="Desde:"] + .date-field-button',
        false,
      );
      const icon = inkOf(
        environment,
        empty,
        inset(onScreen(window, button), 2),
      );
      expect(icon >= 3, `the filter's calendar button shows ${icon}:1`);

      clickAt(environment, window, field, 40);
      await until("the filter to take the focus", () =>
        app.script("main", focusedScript, filter),
      );
      pressKey(environment, "Down");
      const month = await until("the month to open", () =>
        app.script("main", monthScript),
      );
      expect(
        month.focused === spoken(0),
        `the month opened on ${month.focused}`,
      );
      const opened = await shotOf(app, environment, `${name}-month`);
      const ground = luminanceOfCss(month.background);
      const drawn = luminanceOf(
        environment,
        opened,
        inset(onScreen(window, month.popup), 4),
      );
      expect(
        contrastOf(drawn, ground) < 1.15,
        `the month is drawn at luminance ${drawn}, the page's popup colour is ${ground.toFixed(5)}`,
      );
      for (const [what, box] of [
        ["a day", month.plain],
        ["a weekday's name", month.header],
        ["a day of the month around", month.outside],
      ]) {
        if (!box) continue;
        const ratio = inkOf(
          environment,
          opened,
          inset(onScreen(window, box), 3),
        );
        expect(ratio >= 4.5, `${what} reads ${ratio}:1`);
      }
      // Today's ring lies along the inside of its cell's edge.
      const ring = luminanceOf(
        environment,
        opened,
        onScreen(window, {
          x: month.today.x,
          y: month.today.y + Math.round(month.today.height / 3),
          width: 2,
          height: Math.round(month.today.height / 3),
        }),
      );
      expect(
        contrastOf(ring, ground) >= 3,
        `today's ring stands out ${contrastOf(ring, ground).toFixed(2)}:1`,
      );

      pressKey(environment, "Right");
      pressKey(environment, "Return");
      await until("the day to be chosen", async () =>
        (await app.script(
          "main",
          "return document.querySelector(arguments[0]).value",
          filter,
        )) === written(1)
          ? !(await app.script("main", monthScript))
          : false,
      );
      pressKey(environment, "Down");
      const chosen = await until("the month to open on the chosen day", () =>
        app.script("main", monthScript),
      );
      const again = await shotOf(app, environment, `${name}-chosen`);
      const fill = luminanceOf(
        environment,
        again,
        inset(onScreen(window, chosen.selected), 2),
      );
      expect(
        contrastOf(fill, ground) >= 3,
        `the chosen day stands out ${contrastOf(fill, ground).toFixed(2)}:1`,
      );
      const chosenText = inkOf(
        environment,
        again,
        inset(onScreen(window, chosen.selected), 3),
      );
      expect(
        chosenText >= 4.5,
        `the chosen day's number reads ${chosenText}:1`,
      );
      pressKey(environment, "Escape");
      await until(
        "the month to close",
        async () => !(await app.script("main", monthScript)),
      );

      // A text that is not a date is said so under the field, readably.
      pressKey(environment, "ctrl+a");
      xdotool(environment, "type", "--delay", "20", "31/02/2026");
      pressKey(environment, "Tab");
      const message = await until("the field to say its text is no date", () =>
        app.script("main", messageScript, filter),
      );
      const wrong = await shotOf(app, environment, `${name}-not-a-date`);
      const messageInk = inkOf(environment, wrong, onScreen(window, message));
      expect(
        messageInk >= 4.5,
        `the message under a text that is no date reads ${messageInk}:1`,
      );
    } finally {
      await app.stop();
    }
    t.diagnostic(measured.join("; "));
    assert.deepEqual(failures, [], name);
  });
}

test("the session form's date is chosen with the keyboard alone, and the bus names the field and each day", async () => {
  const app = await startQuillmet({
    accessibility: true,
    files: dataFiles(storedDocumentWith()),
  });
  try {
    const environment = desktopEnvironment(app.work);
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    await app.script("main", clickTextScript, "Calendario");
    await until("the session form", () =>
      app.script("main", clickTextScript, "Añadir sesión"),
    );
    const dateField = "[role='dialog'] input[placeholder='dd/mm/aaaa']";
    await until("the date field", () =>
      app.script("main", boxScript, dateField),
    );
    const valueOf = () =>
      app.script(
        "main",
        "return document.querySelector(arguments[0]).value",
        dateField,
      );
    assert.equal(await valueOf(), written(0));
    const bus = await listenToBus(app);
    try {
      const heard = (what, expected, mark) =>
        until(`the bus to hear ${what}`, () =>
          focusesHeard(bus.since(mark)).includes(expected),
        ).catch((error) => {
          throw new Error(
            `${error.message}; heard ${JSON.stringify(focusesHeard(bus.since(mark)))}`,
          );
        });
      // Tab from where the form put the focus, until the date field has it.
      await activateMain(app);
      let mark = bus.mark();
      for (let presses = 0; ; presses += 1) {
        const focused = await app.script("main", focusedScript, dateField);
        if (focused) break;
        assert.ok(presses < 6, "Tab does not reach the date field");
        const before = await app.script("main", focusNameScript);
        pressKey(environment, "Tab");
        await until(
          "the focus to move on",
          async () => (await app.script("main", focusNameScript)) !== before,
        );
      }
      await heard("the field", "entry: Fecha:", mark);

      mark = bus.mark();
      pressKey(environment, "Down");
      await heard("today", `table cell: ${spoken(0)}`, mark);
      mark = bus.mark();
      pressKey(environment, "Up");
      await heard("a week earlier", `table cell: ${spoken(-7)}`, mark);
      mark = bus.mark();
      pressKey(environment, "Right");
      await heard("the next day", `table cell: ${spoken(-6)}`, mark);
      mark = bus.mark();
      pressKey(environment, "Return");
      await heard("the field again", "entry: Fecha:", mark);
      await until(
        "the chosen day in the field",
        async () => (await valueOf()) === written(-6),
      );

      // Tomorrow may not be chosen; Escape then closes the month, not the form.
      mark = bus.mark();
      pressKey(environment, "Down");
      await heard("the chosen day", `table cell: ${spoken(-6)}`, mark);
      for (let step = 0; step < 7; step += 1) pressKey(environment, "Right");
      await heard("tomorrow", `table cell: ${spoken(1)}`, mark);
      pressKey(environment, "Return");
      mark = bus.mark();
      pressKey(environment, "Escape");
      await heard("the field after Escape", "entry: Fecha:", mark);
      assert.equal(await valueOf(), written(-6));
      assert.equal(await app.script("main", monthScript), null);
      assert.equal(
        await app.script(
          "main",
          'return document.querySelector(\'[role="dialog"][aria-modal="true"]\') !== null',
        ),
        true,
        "Escape in the month closed the session form",
      );

      // A text that is not a date: the message under the field is told as it appears.
      mark = bus.mark();
      pressKey(environment, "ctrl+a");
      xdotool(environment, "type", "--delay", "20", "32/01/2026");
      pressKey(environment, "Tab");
      await until("the bus to hear what is wrong with the date", () =>
        bus
          .since(mark)
          .some(
            (event) =>
              event.type.startsWith("object:children-changed:add") &&
              event.any === "Fecha no válida: escríbela como dd/mm/aaaa.",
          ),
      );
    } finally {
      await bus.stop();
    }
  } finally {
    await app.stop();
  }
});
