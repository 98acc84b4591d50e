// The page's title bar as the window's handle, with the real pointer: a
// double click maximizes and a second one restores, even when each click is
// released before the page's call reaches the host, and a press held and
// moved drags the window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { desktopEnvironment } from "./support/desktopTools.mjs";
import { pageReadyScript, startQuillmet } from "./support/quillmet.mjs";
import { sleep, until as waitUntil } from "./support/waiting.mjs";

const until = (what, probe, timeoutMs = 10_000) =>
  waitUntil(what, probe, timeoutMs);

test("the title bar maximizes on a double click, restores on the next, and drags", async () => {
  const app = await startQuillmet();
  try {
    const environment = desktopEnvironment(app.work);
    const xdotool = (...args) =>
      execFileSync("xdotool", args.map(String), { env: environment });
    /** The main window's outer geometry: [x, y, width, height]. */
    const geometry = () => {
      const line = execFileSync("wmctrl", ["-lG"], {
        env: environment,
        encoding: "utf8",
      })
        .split("\n")
        .find((entry) => entry.endsWith(" Quillmet"));
      return line.split(/\s+/).slice(2, 6).map(Number);
    };
    await until("the main page to show", () =>
      app.script("main", pageReadyScript),
    );
    const [x, y, width, height] = geometry();
    const screen = execFileSync("xdotool", ["getdisplaygeometry"], {
      env: environment,
      encoding: "utf8",
    })
      .trim()
      .split(" ")
      .map(Number);

    // On the name "Quillmet": a quick double click, press and release at once.
    xdotool("mousemove", x + 90, y + 20);
    xdotool("click", "--repeat", 2, "--delay", 120, 1);
    await until("the window to maximize", () => {
      const [, , w, h] = geometry();
      return w === screen[0] && h === screen[1];
    });

    // The page settles into its new size before the next clicks.
    await sleep(1_000);
    xdotool("mousemove", 300, 20);
    xdotool("click", "--repeat", 2, "--delay", 120, 1);
    await until("the window to restore", () => {
      const [, , w, h] = geometry();
      return w === width && h === height;
    });
    await sleep(500);
    assert.deepEqual(geometry(), [x, y, width, height], "restored in place");

    // Press on the empty middle of the bar, move, release.
    xdotool("mousemove", x + 500, y + 20);
    xdotool("mousedown", 1);
    await sleep(200);
    xdotool("mousemove_relative", "--", -100, 50);
    await sleep(200);
    xdotool("mousemove_relative", "--", -50, 20);
    await sleep(200);
    xdotool("mouseup", 1);
    const moved = await until("the window to move", () => {
      const now = geometry();
      return now[0] !== x || now[1] !== y ? now : null;
    });
    assert.deepEqual(moved, [x - 150, y + 70, width, height]);
  } finally {
    await app.stop();
  }
});
