// What a run of edits of a 100,000-session history keeps alive: the heap
// after forty edits (each a new list with one record replaced, as the
// store makes it), collected, less the heap before. Side by
// side: the change records as they are (a list holds the lists it was
// made from as far back as a reader looks, eight, so what is kept stays
// flat) and as they were (each held the list before for as long as it
// lived, so every list of the run stayed).
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { bench, describe } from "vitest";
import { changeOf, withReplaced } from "../model/listChanges";
import { sessions } from "./viewKit";

setFlagsFromString("--expose-gc");
const collect = runInNewContext("gc") as () => void;
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// The change records as they were, for the side by side.
const heldChanges = new WeakMap<readonly unknown[], { from: readonly unknown[] }>();
function withReplacedHoldingAll<T>(
  list: readonly T[],
  matches: (element: T) => boolean,
  replace: (element: T) => T,
): T[] {
  const next = list.map((element) => (matches(element) ? replace(element) : element));
  heldChanges.set(next, { from: list });
  return next;
}

const EDITS = 40;
async function keptAfterEdits(edit: typeof withReplaced): Promise<number> {
  let list: readonly (typeof sessions)[number][] = sessions;
  await nextTask();
  collect();
  const before = process.memoryUsage().heapUsed;
  for (let at = 0; at < EDITS; at += 1) {
    const chosen = list[(at * 7919) % list.length];
    list = edit(
      list,
      (session) => session === chosen,
      (session) => ({ ...session, note: `nota ${at}` }),
    );
  }
  // A weak reference made in a task keeps its list until the task ends.
  await nextTask();
  collect();
  const after = process.memoryUsage().heapUsed;
  if (list.length !== sessions.length || (edit === withReplaced && changeOf(list) === null)) {
    throw new Error("the edits did not run as the store's do");
  }
  return after - before;
}

const mib = (bytes: number) => `${(bytes / 2 ** 20).toFixed(1)} MiB`;
console.log(
  `heap kept after edits of ${sessions.length.toLocaleString("en")} sessions, ${EDITS} edits:`,
  {
    now: mib(await keptAfterEdits(withReplaced)),
    asBefore: mib(await keptAfterEdits(withReplacedHoldingAll)),
  },
);

describe("record lists kept alive by their changes", () => {
  bench("an edit of the history", () => {
    withReplaced(
      sessions,
      (session) => session === sessions[500],
      (session) => ({ ...session, note: "x" }),
    );
  });
});
