// A session entered by hand in the calendar reaches the data file and the
// day detail, and a deletion answered "no" in the native question keeps it,
// on screen and on disk.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import {
  dataFiles,
  deepWorkProject,
  desktopEnvironment,
  storedDocumentWith,
  visibleWindows,
} from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import {
  attributeOf,
  clickWhenReady,
  countOf,
  sleep,
  typeInto,
  until,
} from "./support/waiting.mjs";
import { monthNames } from "./support/calendarTexts.mjs";

const storedDocument = storedDocumentWith({
  projects: [
    deepWorkProject,
    {
      id: "proj-study",
      name: "Estudio",
      color: "#10B981",
      createdAt: "2026-01-01T00:00:00.000Z",
    },
  ],
  settings: { colorTheme: "aurora", theme: "dark" },
});

/** Visible top-level windows titled exactly "Quillmet" (the main window and any question). */
const quillmetWindows = (environment) =>
  visibleWindows(environment, "^Quillmet$");

/** Answers the native yes/no question "no": it opens with the focus on "No". */
async function answerNo(environment, windowsBefore) {
  const question = await until("the native question", () =>
    quillmetWindows(environment).find((id) => !windowsBefore.includes(id)),
  );
  execFileSync("xdotool", ["windowactivate", "--sync", question], {
    env: environment,
  });
  execFileSync("xdotool", ["key", "Return"], { env: environment });
  await until(
    "the question to close",
    () => !quillmetWindows(environment).includes(question),
  );
}

/** The open dialog (the session form, the day detail), as CSS and as XPath. */
const dialog = "[role='dialog']";
const dialogXpath = "//*[@role='dialog']";

/** An XPath test for an element's whole text; XPath literals have no escapes. */
function xpathText(text) {
  const literal = text.includes("'") ? `"${text}"` : `'${text}'`;
  return `normalize-space(.)=${literal}`;
}

test("a session added by hand is stored and listed, and a deletion answered no keeps it", async () => {
  const app = await startQuillmet({
    files: dataFiles(storedDocument),
  });
  try {
    const environment = desktopEnvironment(app.work);
    const { driver } = app;
    await driver.switchTo().window(app.handles.main);
    await until("the page to become visible", () =>
      driver.executeScript(pageReadyScript),
    );

    await clickWhenReady(driver, By.css("button[title='Calendario']"));
    await until(
      "the calendar",
      async () =>
        (await driver.findElements(By.css(".calendar-toolbar"))).length > 0,
    );

    // The toolbar's add button proposes today at the current minute.
    await clickWhenReady(
      driver,
      By.xpath(`//button[${xpathText("Añadir sesión")}]`),
    );
    await until(
      "the form",
      async () => (await driver.findElements(By.css(dialog))).length > 0,
    );
    const dateText = await attributeOf(
      driver,
      By.css(`${dialog} input[placeholder='dd/mm/aaaa']`),
      "value",
    );
    const startTime = await attributeOf(
      driver,
      By.css(`${dialog} input[placeholder='hh:mm']`),
      "value",
    );
    assert.match(dateText, /^\d\d\/\d\d\/\d{4}$/);
    assert.match(startTime, /^\d\d:\d\d$/);

    await clickWhenReady(
      driver,
      By.css(`${dialog} select option[value='proj-study']`),
    );
    await clickWhenReady(
      driver,
      By.xpath(`${dialogXpath}//button[${xpathText("50m")}]`),
    );
    await typeInto(
      driver,
      By.css(`${dialog} input[placeholder='¿Qué lograste en esta sesión?...']`),
      "Capítulo tres",
    );
    await clickWhenReady(
      driver,
      By.xpath(`${dialogXpath}//button[${xpathText("Crear sesión")}]`),
    );
    await until(
      "the form to close",
      async () => (await driver.findElements(By.css(dialog))).length === 0,
    );

    const stored = await until("the session in the data file", () => {
      const sessions = app.readDataJson("quillmet.json")?.sessions ?? [];
      return sessions.find((session) => session.note === "Capítulo tres");
    });
    const [day, month, year] = dateText.split("/").map(Number);
    const [hours, minutes] = startTime.split(":").map(Number);
    const start = new Date(year, month - 1, day, hours, minutes);
    assert.equal(stored.projectId, "proj-study");
    assert.equal(stored.durationSec, 3000);
    assert.equal(stored.type, "pomodoro");
    assert.equal(stored.startedAt, start.toISOString());
    assert.equal(
      stored.endedAt,
      new Date(start.getTime() + 3000 * 1000).toISOString(),
    );
    assert.match(stored.id, /^sess_\d+_[0-9a-z]+$/);

    // Today's cell now holds the session (its part before midnight, when
    // the test runs late in the evening) and opens the day detail.
    const nextMidnight = new Date(year, month - 1, day + 1);
    const secondsToday = Math.min(3000, (nextMidnight - start) / 1000);
    const shareToday =
      secondsToday >= 60
        ? `${Math.floor(secondsToday / 60)}m`
        : `${secondsToday}s`;
    const cellTitle = `${day} ${monthNames[month - 1]}: ${shareToday}`;
    await clickWhenReady(driver, By.css(`button[title='${cellTitle}']`));
    const row = `${dialogXpath}//li[.//*[${xpathText('"Capítulo tres"')}]]`;
    const rowText = await until("the session in the day detail", async () =>
      (await driver.findElement(By.xpath(row))).getText(),
    );
    assert.match(rowText, /Estudio/);
    assert.ok(rowText.includes(shareToday), rowText);

    const windowsBefore = quillmetWindows(environment);
    await clickWhenReady(
      driver,
      By.xpath(`${row}//button[@title='Eliminar sesión']`),
    );
    await answerNo(environment, windowsBefore);
    // Give a wrongly taken "yes" the time to reach the disk.
    await sleep(1_000);

    assert.equal(await countOf(driver, By.xpath(row)), 1);
    const after = app.readDataJson("quillmet.json").sessions;
    assert.deepEqual(after, [stored]);
  } finally {
    await app.stop();
  }
});
