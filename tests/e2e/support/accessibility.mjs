// What a screen reader finds, beside what the page shows: the objects of one
// window's accessibility tree, read over the AT-SPI bus by a small client
// (accessible_texts.py), and the texts the page draws, read from its DOM.
import { execFileSync, spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { desktopEnvironment } from "./desktopTools.mjs";
import { sleep, steadily, until } from "./waiting.mjs";

const client = fileURLToPath(new URL("./accessible_texts.py", import.meta.url));

/**
 * A text as it is compared: runs of white space as one space, and in lower
 * case, since the tree gives a text as the page draws it (a label shown in
 * capitals by its style arrives in capitals).
 */
export const spoken = (text) =>
  text.replace(/\s+/g, " ").trim().toLocaleLowerCase("es");

/**
 * The accessible objects of the window whose whole title matches the
 * regular expression `title`, in tree order: depth, role, name,
 * description, text and whether it is showing. Waits while the window is
 * not on the bus yet.
 */
export function accessibleNodes(app, title, timeoutMs = 20_000) {
  const environment = desktopEnvironment(app.work);
  return until(
    `the window "${title}" on the accessibility bus`,
    () => {
      const answer = JSON.parse(
        execFileSync("/usr/bin/python3", [client, "quillmet", title], {
          env: environment,
          encoding: "utf8",
          maxBuffer: 64 * 1024 * 1024,
        }),
      );
      return answer.found ? answer.nodes : null;
    },
    timeoutMs,
  );
}

/**
 * Every text node the page draws, in document order (within the open modal
 * dialog, when there is one): not in a hidden part, with a box of its own.
 * Left out are texts that assistive technology is told to pass over
 * (marked aria-hidden, or inside an image, whose content is presentational:
 * a chart says what it shows by its name) and the options of a drop-down,
 * which the tree gives as the drop-down's items.
 */
export const shownTextsScript = `
  const skipped = '[aria-hidden="true"], [role="img"], svg, select, script, style, template';
  // While a modal dialog is open the page behind it is out of reach, for
  // assistive technology as for the pointer: only the dialog counts.
  const modals = document.querySelectorAll('[aria-modal="true"]');
  const root = modals.length > 0 ? modals[modals.length - 1] : document.body;
  const texts = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.data.replace(/\\s+/g, " ").trim();
    if (!text) continue;
    const element = node.parentElement;
    if (!element || element.closest(skipped)) continue;
    if (!element.checkVisibility({ visibilityProperty: true })) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const box = range.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    texts.push(text);
  }
  return texts;`;

// Roles whose name a screen reader takes from the object's content, as
// it reads a button's words; other names (a panel's, a progress bar's)
// are labels given to the object, not texts it shows.
const namedByContent = new Set([
  "push button",
  "toggle button",
  "page tab",
  "link",
  "menu item",
  "heading",
  "list item",
  "check box",
  "radio button",
  "table cell",
  "column header",
  "row header",
]);

// The roles a person acts on; each needs a name for a screen reader to say.
const actedOn = new Set([
  "push button",
  "toggle button",
  "page tab",
  "link",
  "menu item",
  "check box",
  "radio button",
  "combo box",
  "entry",
  "password text",
  "spin button",
  "slider",
  "list box",
]);

// What a screen reader reads out of the tree: each object's text, the
// names that come from content, a control's name (which its label gives)
// and its description. Other names are left out: the window's
// title (the frame's and the document's name) is no text of the page. A
// drop-down's items are its options, left out on the page's side too.
function readableTexts(nodes) {
  const texts = [];
  let skipBelow = Infinity;
  for (const node of nodes) {
    if (node.depth <= skipBelow) skipBelow = Infinity;
    if (node.depth > skipBelow) continue;
    if (node.role === "combo box") skipBelow = node.depth;
    // U+FFFC stands for a child object inside its parent's text.
    const text = spoken((node.text ?? "").replaceAll("\ufffc", " "));
    const name = spoken(node.name);
    if (text) texts.push(text);
    if (
      name &&
      (namedByContent.has(node.role) || actedOn.has(node.role)) &&
      !text.includes(name)
    )
      texts.push(name);
    // A control's description is read out with it (a setting's help line).
    const description = spoken(node.description);
    if (description && actedOn.has(node.role) && description !== name)
      texts.push(description);
  }
  return texts;
}

function occurrences(haystacks, needle) {
  let count = 0;
  for (const haystack of haystacks) {
    for (
      let at = haystack.indexOf(needle);
      at >= 0;
      at = haystack.indexOf(needle, at + needle.length)
    )
      count += 1;
  }
  return count;
}

/**
 * The shown texts a screen reader does not find: a text shown n times (on
 * its own or inside longer shown texts) must be in the tree n times, so
 * that the same words elsewhere (a drop-down's item, a button) do not stand
 * in for one that is missing. Answers [{ text, shown, found }].
 */
export function textsMissingFromTree(shownTexts, nodes) {
  const shown = shownTexts.map(spoken);
  const inTree = readableTexts(nodes);
  const missing = [];
  for (const text of new Set(shown)) {
    const needed = occurrences(shown, text);
    const found = occurrences(inTree, text);
    if (found < needed) missing.push({ text, shown: needed, found });
  }
  return missing;
}

/** The controls of the tree that have no name: their role and what else they say. */
export function namelessControls(nodes) {
  return nodes
    .filter((node) => actedOn.has(node.role) && !node.name.trim())
    .map(({ role, description, text }) => ({ role, description, text }));
}

/**
 * One screen as the page shows it and as a screen reader finds it: the
 * shown texts, those missing from the tree and the nameless controls. A
 * screen is read once it shows each of `mustShow` (a view may still be
 * loading), and the engine brings its tree up to date apart from the page,
 * a moment later: both are read again until they agree or the time is up.
 */
export async function screenAsRead(
  app,
  label,
  title,
  mustShow,
  timeoutMs = 20_000,
) {
  const deadline = Date.now() + timeoutMs;
  const expected = mustShow.map(spoken);
  for (;;) {
    const shown = (
      await steadily(`the texts the ${label} page shows`, () =>
        app.script(label, shownTextsScript),
      )
    ).map(spoken);
    const drawn = expected.every((text) =>
      shown.some((one) => one.includes(text)),
    );
    const nodes = drawn ? await accessibleNodes(app, title) : [];
    const screen = {
      shown,
      notShown: expected.filter(
        (text) => !shown.some((one) => one.includes(text)),
      ),
      missing: textsMissingFromTree(shown, nodes),
      nameless: namelessControls(nodes),
    };
    const agree =
      drawn && screen.missing.length === 0 && screen.nameless.length === 0;
    if (agree || Date.now() > deadline) return screen;
    await sleep(500);
  }
}

/**
 * The object that has the keyboard focus in the window, as a screen reader
 * finds it: the deepest focused object of the tree ({role, name}), or null.
 */
export function focusedObject(nodes) {
  let found = null;
  for (const node of nodes) {
    if (node.focused && (found === null || node.depth >= found.depth))
      found = node;
  }
  return found && { role: found.role, name: found.name };
}

/**
 * The text of the page's live region (the window's first status bar: the
 * root's, or the open modal dialog's, the only part of the page in the tree
 * while it is open), or null: its own text, or else its first descendant's
 * that has one.
 */
export function liveRegionText(nodes) {
  const clean = (node) =>
    (node.text ?? "").replaceAll("\ufffc", " ").replace(/\s+/g, " ").trim();
  const region = nodes.findIndex((node) => node.role === "status bar");
  if (region < 0) return null;
  for (let at = region; at < nodes.length; at += 1) {
    if (at > region && nodes[at].depth <= nodes[region].depth) break;
    if (clean(nodes[at])) return clean(nodes[at]);
  }
  return "";
}

const eventClient = fileURLToPath(
  new URL("./accessible_events.py", import.meta.url),
);

/**
 * Listens to what the program tells a screen reader over the bus, from the
 * moment this answers: `events` holds every event heard so far (see
 * accessible_events.py), `mark()` how many there are, `since(mark)` the
 * events after a mark, and `stop()` ends the listener.
 */
export async function listenToBus(app) {
  const child = spawn("/usr/bin/python3", [eventClient, "quillmet"], {
    env: desktopEnvironment(app.work),
    stdio: ["pipe", "pipe", "inherit"],
  });
  const events = [];
  let listening = false;
  let buffer = "";
  child.stdout.on("data", (chunk) => {
    buffer += chunk;
    let newline;
    while ((newline = buffer.indexOf("\n")) >= 0) {
      const line = JSON.parse(buffer.slice(0, newline));
      buffer = buffer.slice(newline + 1);
      if (line.listening) listening = true;
      else events.push(line);
    }
  });
  const ended = new Promise((resolve) => child.once("exit", resolve));
  const stop = async () => {
    child.stdin.end();
    await ended;
  };
  try {
    await until("the bus listener to be ready", () => listening, 20_000);
  } catch (error) {
    child.kill("SIGTERM");
    throw error;
  }
  return {
    events,
    mark: () => events.length,
    since: (mark) => events.slice(mark),
    stop,
  };
}

/** The objects that took the focus among `events`, in order: "role: name". */
export function focusesHeard(events) {
  return events
    .filter(
      (event) =>
        event.type === "object:state-changed:focused" && event.detail1 === 1,
    )
    .map((event) => `${event.role}: ${event.name}`);
}
