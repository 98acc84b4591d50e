import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { defaultStorageData } from "./defaults";

// The host builds a new installation's document too; both sides are held to
// the same committed copy of it, which the host's unit tests read as well.
const sharedDocument: unknown = JSON.parse(
  readFileSync(
    join(import.meta.dirname, "..", "..", "tests", "unit", "storage", "default_document.json"),
    "utf8",
  ),
);

/** Settings only the page has: it falls back to its own values while they are absent. */
const pageOnlySettings = ["streakMinMinutes", "enableGlobalShortcuts", "globalPlayPauseShortcut"];

describe("defaultStorageData", () => {
  it("is the host's default document, but for the settings only the page has", () => {
    const page = defaultStorageData();
    const settings = Object.fromEntries(
      Object.entries(page.settings).filter(([key]) => !pageOnlySettings.includes(key)),
    );
    expect({ ...page, settings }).toStrictEqual(sharedDocument);
  });

  it("leaves the page's own settings out of the host's document", () => {
    const hostSettings = (sharedDocument as { settings: Record<string, unknown> }).settings;
    for (const key of pageOnlySettings) expect(hostSettings).not.toHaveProperty(key);
  });
});
