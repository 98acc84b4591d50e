// Keys as a keyboard gives them: real key events from the X server to the
// window that has the focus, not events made up in the page.
import { execFileSync } from "node:child_process";
import { desktopEnvironment, visibleWindows } from "./desktopTools.mjs";
import { until } from "./waiting.mjs";

export function xdotool(app, ...args) {
  return execFileSync("xdotool", args, {
    env: desktopEnvironment(app.work),
    encoding: "utf8",
  });
}

/** Presses one key or chord ("space", "ctrl+2", "shift+Tab") on the keyboard. */
export function press(app, key) {
  xdotool(app, "key", "--clearmodifiers", key);
}

/** Puts the desktop's focus on the main window, as a click on it would. */
export async function activateMain(app) {
  await until("the main window to take the focus", () => {
    const ids = visibleWindows(desktopEnvironment(app.work), "^Quillmet$");
    if (ids.length === 0) return false;
    xdotool(app, "windowactivate", "--sync", ids[0]);
    return activeWindow(app) === ids[0];
  });
}

/** The ids of the visible windows titled "Quillmet": the main one while no phase runs, and a question's. */
export const quillmetWindows = (app) =>
  visibleWindows(desktopEnvironment(app.work), "^Quillmet$");

/** The id of the window that has the desktop's focus, or null while none has it (one closing). */
export function activeWindow(app) {
  try {
    return xdotool(app, "getactivewindow").trim();
  } catch {
    return null;
  }
}

/** Whether the window manager holds the window `id` in full screen. */
export function inFullscreen(app, id) {
  return execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], {
    env: desktopEnvironment(app.work),
    encoding: "utf8",
  }).includes("_NET_WM_STATE_FULLSCREEN");
}
