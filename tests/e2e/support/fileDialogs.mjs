// The native dialogs the data tab opens, answered as a person would: a path
// typed into the file chooser, yes to the yes/no question.
import { execFileSync } from "node:child_process";
import { visibleWindows } from "./desktopTools.mjs";
import { sleep, until } from "./waiting.mjs";

/** One xdotool run; keys chained after a search would go to the window directly, which GTK ignores. */
export function xdotool(environment, ...args) {
  // A window that closes while xdotool walks the tree makes it print an X error; that is no failure.
  return execFileSync("xdotool", args, {
    env: environment,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "ignore"],
  }).trim();
}

/** Types a path into the file dialog with this title and confirms it. */
export async function chooseInFileDialog(environment, titlePattern, path) {
  const [dialog] = await until(`the dialog ${titlePattern}`, () => {
    const found = visibleWindows(environment, titlePattern);
    return found.length ? found : null;
  });
  xdotool(environment, "windowactivate", "--sync", dialog);
  await sleep(300);
  xdotool(environment, "key", "ctrl+l");
  await sleep(200);
  xdotool(environment, "key", "ctrl+a");
  xdotool(environment, "type", "--delay", "20", path);
  await sleep(300);
  xdotool(environment, "key", "Return");
  await until(
    "the dialog to close",
    () => visibleWindows(environment, titlePattern).length === 0,
  );
}

/** Answers yes to the yes/no question that opens after `before` was listed. */
export async function answerYes(environment, before) {
  const question = await until("the question", () =>
    visibleWindows(environment, "^Quillmet$").find(
      (id) => !before.includes(id),
    ),
  );
  xdotool(environment, "windowactivate", "--sync", question);
  await sleep(300);
  // Focus starts on "No".
  xdotool(environment, "key", "Tab");
  xdotool(environment, "key", "Return");
  await until(
    "the question to close",
    () => !visibleWindows(environment, "^Quillmet$").includes(question),
  );
}
