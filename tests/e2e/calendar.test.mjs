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
import { sleep, until } from "./support/waiting.mjs";

const monthNames = [
  "Enero",
  "Febrero",
  "Marzo",
  "Abril",
  "Mayo",
  "Junio",
  "Julio",
  "Agosto",
  "Septiembre",
  "Octubre",
  "Noviembre",
  "Diciembre",
];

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

    await driver.findElement(By.css("button[title='Calendario']")).click();
    await until(
      "the calendar",
      async () =>
        (await driver.findElements(By.css(".calendar-toolbar"))).length > 0,
    );

    // The toolbar's add button proposes today at the current minute.
    await driver
      .findElement(By.xpath(`//button[${xpathText("Añadir sesión")}]`))
      .click();
    const form = await until("the form", async () => {
      const dialogs = await driver.findElements(By.css("[role='dialog']"));
      return dialogs[0];
    });
    const dateKey = await form
      .findElement(By.css("input[type='date']"))
      .getAttribute("value");
    const startTime = await form
      .findElement(By.css("input[type='time']"))
      .getAttribute("value");
    assert.match(dateKey, /^\d{4}-\d\d-\d\d$/);
    assert.match(startTime, /^\d\d:\d\d$/);

    const projectList = await form.findElement(By.css("select"));
    await projectList.findElement(By.css("option[value='proj-study']")).click();
    await form.findElement(By.xpath(`.//button[${xpathText("50m")}]`)).click();
    await form
      .findElement(
        By.css("input[placeholder='¿Qué lograste en esta sesión?...']"),
      )
      .sendKeys("Capítulo tres");
    await form
      .findElement(By.xpath(`.//button[${xpathText("Crear sesión")}]`))
      .click();
    await until(
      "the form to close",
      async () =>
        (await driver.findElements(By.css("[role='dialog']"))).length === 0,
    );

    const stored = await until("the session in the data file", () => {
      const sessions = app.readDataJson("quillmet.json")?.sessions ?? [];
      return sessions.find((session) => session.note === "Capítulo tres");
    });
    const [year, month, day] = dateKey.split("-").map(Number);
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
    await driver.findElement(By.css(`button[title='${cellTitle}']`)).click();
    const detail = await until("the day detail", async () => {
      const dialogs = await driver.findElements(By.css("[role='dialog']"));
      return dialogs[0];
    });
    const row = await detail.findElement(
      By.xpath(`.//li[.//*[${xpathText('"Capítulo tres"')}]]`),
    );
    assert.match(await row.getText(), /Estudio/);
    assert.ok((await row.getText()).includes(shareToday), await row.getText());

    const windowsBefore = quillmetWindows(environment);
    await row.findElement(By.css("button[title='Eliminar sesión']")).click();
    await answerNo(environment, windowsBefore);
    // Give a wrongly taken "yes" the time to reach the disk.
    await sleep(1_000);

    assert.equal(
      (
        await detail.findElements(
          By.xpath(`.//li[.//*[${xpathText('"Capítulo tres"')}]]`),
        )
      ).length,
      1,
    );
    const after = app.readDataJson("quillmet.json").sessions;
    assert.deepEqual(after, [stored]);
  } finally {
    await app.stop();
  }
});
