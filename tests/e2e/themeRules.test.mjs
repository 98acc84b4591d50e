// The stylesheet's theme rules where they really apply: the theme fixture
// page (the real stylesheet, sidebar, background and panels) in WebKitGTK,
// the engine the program embeds. jsdom computes none of this.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const runner = fileURLToPath(
  new URL("./fixtures/theme-rules/run.sh", import.meta.url),
);

test("theme rules per theme and mode, narrow sidebar, background pause, reduced motion", () => {
  const result = spawnSync(runner, [], { encoding: "utf8", timeout: 600_000 });
  const failures = result.stdout
    .split("\n")
    .filter((line) => line.includes('"ok": false'));
  assert.equal(
    result.status,
    0,
    failures.join("\n") || result.stderr.slice(-4000),
  );
  // Three runs: wide (with the focus and visibility steps), narrow, reduced motion.
  const passed = result.stdout
    .split("\n")
    .filter((line) => line.includes('"step": "styles", "ok": true'));
  assert.equal(passed.length, 3, result.stdout);
});
