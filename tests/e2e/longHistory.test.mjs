// A data file with a long history, larger than one message between the host
// and the page can carry: the page gets it through the answer the host
// keeps for it, compressed, in parts (the sessions cut into lists of their
// own), and must hold every session as it was written, in its order.
// A session added by hand is a whole save of the document, so the data file
// then shows what the page held.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clickButtonScript, dataFiles, storedDocumentWith } from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { until } from "./support/waiting.mjs";

// Some five megabytes of text once compact, as the host sends it, so that it
// comes in more than one list, with characters of two, three and four bytes.
const sessions = Array.from({ length: 17000 }, (_, index) => {
  const day = String(1 + (index % 28)).padStart(2, "0");
  return {
    id: `sess-${index}`,
    projectId: "proj-deepwork",
    startedAt: `2025-03-${day}T09:00:00.000Z`,
    endedAt: `2025-03-${day}T09:25:00.000Z`,
    durationSec: 1500,
    type: "pomodoro",
    note: `Sesión número ${index}: análisis 漢字 🍅`,
    distractions: [{ id: `d${index}`, category: "móvil", at: `2025-03-${day}T09:10:00.000Z` }],
    focusRating: 1 + (index % 5),
  };
});
const storedDocument = storedDocumentWith({ sessions });

test("a history too large for one message reaches the page whole and stays whole", async () => {
  const files = dataFiles(storedDocument);
  // The host parks an answer in one list for each whole 2 MiB.
  assert.ok(Buffer.byteLength(JSON.stringify(storedDocument)) > 4 << 20);
  const app = await startQuillmet({ files });
  try {
    await until("the page to become visible", () => app.script("main", pageReadyScript));
    await until("the calendar tab", () =>
      app.script(
        "main",
        `document.querySelector('nav button[title="Calendario"]')?.click(); return !!document.querySelector('main h1');`,
      ),
    );
    await until("the session form", () => app.script("main", clickButtonScript("Añadir sesión")));
    await until("the session to be created", () =>
      app.script("main", clickButtonScript("Crear sesión")),
    );
    const stored = await until("the new session in the data file", () => {
      const document = app.readDataJson("quillmet.json");
      return document?.sessions?.length === sessions.length + 1 ? document : null;
    });
    // The new session comes first; every stored one follows, as it was.
    assert.deepEqual(stored.sessions.slice(1), sessions);
  } finally {
    await app.stop();
  }
});
