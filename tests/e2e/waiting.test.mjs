// The shared waits against a page that moves under them, in the program's
// own page as the driver sees it: an element replaced every few
// milliseconds, one drawn late, a script cut short by a reload and a window
// handle that is gone are all "not yet", and the wait passes once the page
// has settled; real faults fail at once, and the deadline names what was
// awaited with the last error seen.
import assert from "node:assert/strict";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { startQuillmet } from "./support/quillmet.mjs";
import { sleep, until } from "./support/waiting.mjs";

// Puts a node into the page and replaces it with a new one every
// millisecond or so for `forMs`; the last one says "settled" (or, with
// `forMs` null, the swapping never stops).
const swapNodesScript = `
  const [id, forMs] = arguments;
  const host = document.createElement("div");
  host.id = id;
  document.body.append(host);
  const stopAt = forMs === null ? Infinity : performance.now() + forMs;
  let count = 0;
  const swap = () => {
    if (!host.isConnected) return;
    const node = document.createElement("p");
    const settled = performance.now() > stopAt;
    node.textContent = settled ? "settled" : "moving " + count++;
    host.replaceChildren(node);
    if (!settled) setTimeout(swap, 1);
  };
  swap();`;

// Finds the node, then reads it: the pause stands for the test's next
// call, which a page re-rendering in between turns into a stale element.
async function settledTextOf(driver, id) {
  const node = await driver.findElement(By.css(`#${id} p`));
  await sleep(20);
  return (await node.getText()) === "settled";
}

const passingCases = [
  {
    name: "an element replaced between its find and its use",
    async run(driver) {
      await driver.executeScript(swapNodesScript, "swapped", 1_500);
      return until("the swapped node to settle", () =>
        settledTextOf(driver, "swapped"),
      );
    },
  },
  {
    name: "an element drawn late",
    async run(driver) {
      await driver.executeScript(`
        setTimeout(() => {
          const node = document.createElement("p");
          node.id = "late";
          node.textContent = "here";
          document.body.append(node);
        }, 500);`);
      return until("the late node", async () =>
        (await driver.findElement(By.id("late"))).getText(),
      );
    },
  },
  {
    name: "a window handle that is gone",
    async run(driver) {
      const current = await driver.getWindowHandle();
      let handle = "a-window-that-closed";
      setTimeout(() => (handle = current), 300);
      return until("a window to switch to", async () => {
        await driver.switchTo().window(handle);
        return driver.executeScript("return document.title");
      });
    },
  },
  {
    name: "a script cut short by a reload",
    async run(driver) {
      await driver.executeScript("setTimeout(() => location.reload(), 100)");
      return until("the reloaded page", () =>
        driver.executeScript(`
          return new Promise((resolve) => setTimeout(() => resolve(
            performance.getEntriesByType("navigation")[0].type === "reload"), 400));`),
      );
    },
  },
];

const failingCases = [
  {
    name: "an invalid selector fails at once",
    probe: (driver) => driver.findElement(By.css("p[[")),
    error: { name: "InvalidSelectorError" },
  },
  {
    name: "a fault in the test's own code fails at once",
    probe: () => Promise.resolve(undefined).then((value) => value.length),
    error: { name: "TypeError" },
  },
  {
    name: "a script that throws in the page fails at once",
    probe: (driver) => driver.executeScript("return null.length"),
    error: { name: "JavascriptError" },
  },
];

test("the shared waits ask again while the page moves and fail only on real faults or at the deadline", async (t) => {
  const app = await startQuillmet();
  try {
    const { driver } = app;
    await driver.switchTo().window(app.handles.main);

    for (const { name, run } of passingCases) {
      await t.test(name, async () => {
        assert.ok(await run(driver));
      });
    }

    for (const { name, probe, error } of failingCases) {
      await t.test(name, async () => {
        const started = Date.now();
        await assert.rejects(
          until(name, () => probe(driver), 10_000),
          error,
        );
        assert.ok(Date.now() - started < 5_000, "it waited for the deadline");
      });
    }

    await t.test(
      "the deadline names what was awaited and the last error seen",
      async () => {
        await driver.executeScript(swapNodesScript, "restless", null);
        const started = Date.now();
        await assert.rejects(
          until(
            "a node that never settles",
            () => settledTextOf(driver, "restless"),
            1_000,
          ),
          (error) => {
            assert.match(
              error.message,
              /^gave up waiting for a node that never settles after 1000 ms; last error seen: StaleElementReferenceError: /,
            );
            assert.equal(error.cause?.name, "StaleElementReferenceError");
            return true;
          },
        );
        assert.ok(Date.now() - started >= 1_000);
        await driver.executeScript(
          "document.getElementById('restless').remove()",
        );
      },
    );

    await t.test(
      "a probe that never answers fails at the deadline",
      async () => {
        const started = Date.now();
        await assert.rejects(
          until("an answer", () => new Promise(() => {}), 500),
          /^Error: gave up waiting for an answer after 500 ms; the last probe had not answered$/,
        );
        assert.ok(Date.now() - started < 2_000);
      },
    );
  } finally {
    await app.stop();
  }
});
