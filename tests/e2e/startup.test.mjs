// The program starts as a person would start it: both windows are there to
// drive, each page knows its window, and the main page ran its pre-paint
// appearance script before anything else.
import assert from "node:assert/strict";
import { test } from "node:test";
import { startQuillmet } from "./support/quillmet.mjs";

test("both windows are reachable and the main page ran its pre-paint script", async () => {
  const app = await startQuillmet();
  try {
    assert.deepEqual(Object.keys(app.handles).sort(), ["main", "mini"]);
    const main = await app.script(
      "main",
      `return {
        title: document.title,
        label: window.__QUILLMET_WINDOW_LABEL__,
        origin: location.origin,
        theme: document.documentElement.getAttribute("data-color-theme"),
        mode: document.documentElement.className,
      };`,
    );
    assert.equal(main.title, "Quillmet");
    assert.equal(main.label, "main");
    assert.equal(main.origin, "quillmet://localhost");
    assert.equal(main.theme, "aurora");
    assert.ok(["dark", "light"].includes(main.mode), main.mode);

    const mini = await app.script(
      "mini",
      "return window.__QUILLMET_WINDOW_LABEL__;",
    );
    assert.equal(mini, "mini");
  } finally {
    await app.stop();
  }
});
