// The windows of the test desktop as the X server has them, for the tests
// that look at the screen as a person does: where a window of the program
// is, the toolkit's own unframed windows (open lists, tooltips) and the
// pixels of a box (support/screen.py).
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const screenTool = fileURLToPath(new URL("./screen.py", import.meta.url));

/** Runs support/screen.py with these arguments; answers what it prints. */
export function screen(environment, ...args) {
  return execFileSync("/usr/bin/python3", [screenTool, ...args], {
    env: environment,
    encoding: "utf8",
  }).trim();
}

// The X tools end with 1 both when nothing matches and when a window they
// were reading was destroyed meanwhile (Xlib's default handler prints "X
// Error of failed request: BadWindow" and exits, xwininfo says "X Error: 9:
// Bad Drawable" and "No such window"); the toolkit destroys its
// tooltip and popup windows at any moment. The second is no answer at all,
// so it is told apart from the first by what the tool printed, and the
// listing is read again.
class WindowGone extends Error {}

const xError = /X Error\b|No such window/;

function run(environment, command, args) {
  try {
    return execFileSync(command, args, {
      env: environment,
      encoding: "utf8",
      stdio: ["ignore", "pipe", "pipe"],
    });
  } catch (error) {
    if (xError.test(String(error.stderr ?? ""))) {
      throw new WindowGone(`${command} ${args.join(" ")}: a window went away`, {
        cause: error,
      });
    }
    throw error;
  }
}

// A listing that met a vanishing window is read again at once: the window is
// gone by then, so the next reading does not meet it. A desktop whose windows
// come and go without end would still fail here, after this many tries.
const listingTries = 20;

/** Answers what `read` answers, reading again while it meets a window that went away. */
function readWindows(read) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return read();
    } catch (error) {
      if (!(error instanceof WindowGone) || attempt === listingTries)
        throw error;
    }
  }
}

/** Runs xdotool with these arguments. */
export function xdotool(environment, ...args) {
  return run(environment, "xdotool", args);
}

/**
 * Ids of the mapped top-level windows whose whole title matches
 * `namePattern`: none only when xdotool found none, never because a window
 * vanished while it read the list.
 */
export function searchWindows(environment, namePattern) {
  return readWindows(() => {
    try {
      return xdotool(
        environment,
        "search",
        "--onlyvisible",
        "--name",
        namePattern,
      )
        .split("\n")
        .filter(Boolean);
    } catch (error) {
      if (error instanceof WindowGone) throw error;
      if (error.status === 1 && !String(error.stdout ?? "").trim()) return [];
      throw error;
    }
  });
}

/**
 * The place on the screen, {x, y, width, height}, of the largest shown window
 * whose whole title matches `namePattern` (the toolkit keeps small ones of
 * the same name as well), or undefined while there is none.
 */
export function windowBox(environment, namePattern) {
  const boxes = readWindows(() =>
    searchWindows(environment, namePattern).map((id) => {
      const shell = xdotool(environment, "getwindowgeometry", "--shell", id);
      const value = (key) =>
        Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(shell)[1]);
      return {
        x: value("X"),
        y: value("Y"),
        width: value("WIDTH"),
        height: value("HEIGHT"),
      };
    }),
  );
  return boxes.sort((a, b) => b.width * b.height - a.width * a.height)[0];
}

/**
 * The mapped windows that the window manager does not frame (popups,
 * tooltips), as {id, x, y, width, height, tooltip}; `tooltip` tells a
 * window that says it is one.
 */
export function unframedWindows(environment) {
  const ids = readWindows(() =>
    run(environment, "xwininfo", ["-root", "-children"]),
  )
    .split("\n")
    .map((line) => /^\s+(0x[0-9a-f]+)\s/.exec(line)?.[1])
    .filter(Boolean);
  const found = [];
  for (const id of ids) {
    let info;
    let type;
    try {
      info = run(environment, "xwininfo", ["-id", id]);
      if (!/Map State: IsViewable/.test(info)) continue;
      if (!/Override Redirect State: yes/.test(info)) continue;
      type = run(environment, "xprop", ["-id", id, "_NET_WM_WINDOW_TYPE"]);
    } catch (error) {
      if (error instanceof WindowGone) continue; // gone since the list was read
      throw error;
    }
    const number = (label) =>
      Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
    found.push({
      id,
      x: number("Absolute upper-left X"),
      y: number("Absolute upper-left Y"),
      width: number("Width"),
      height: number("Height"),
      tooltip: /_NET_WM_WINDOW_TYPE_TOOLTIP/.test(type),
    });
  }
  return found;
}

/** The tooltip windows on screen. */
export function tooltipWindows(environment) {
  return unframedWindows(environment).filter((window) => window.tooltip);
}

/** A box as the four arguments screen.py takes. */
export const boxArgs = (box) =>
  [box.x, box.y, box.width, box.height].map(String);

/** A box made smaller by `by` pixels on every side. */
export function inset(box, by) {
  return {
    x: box.x + by,
    y: box.y + by,
    width: box.width - 2 * by,
    height: box.height - 2 * by,
  };
}

/** A box of the page as it lies on the screen, the page's window at `window`. */
export const onScreen = (window, box) => ({
  ...box,
  x: window.x + box.x,
  y: window.y + box.y,
});

/** The contrast ratio of two relative luminances, the lighter first or not. */
export function contrastOf(first, second) {
  const [light, dark] = [first, second].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

/** Keeps a screenshot as `name` in $QUILLMET_SCREENS, where that is set, for a person to look at. */
export function keepShot(shot, name) {
  const folder = process.env.QUILLMET_SCREENS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  copyFileSync(shot, join(folder, name));
}
