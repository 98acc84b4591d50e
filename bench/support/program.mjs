// What the program benchmarks read of the running program: its processes,
// and a started timer.
import { readFileSync, readdirSync } from "node:fs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The process ids of `root` and all its descendants, read from /proc. */
export function processTree(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, "utf8")
        .split(")")
        .pop()
        .trim()
        .split(" ");
      parents.set(Number(entry), Number(fields[1]));
    } catch {
      // gone
    }
  }
  const members = new Set([root]);
  for (let changed = true; changed; ) {
    changed = false;
    for (const [pid, parent] of parents) {
      if (members.has(parent) && !members.has(pid)) {
        members.add(pid);
        changed = true;
      }
    }
  }
  return [...members];
}

/**
 * Starts the timer through the main page's start button. A click before the
 * document has loaded starts nothing, so it clicks until the button has
 * turned into "Pausar". `runScript` runs a script in the main page and
 * answers its result.
 */
export async function startTimer(runScript) {
  const deadline = Date.now() + 30_000;
  for (;;) {
    const started = await runScript(
      `if (document.querySelector('button[aria-label="Pausar"]')) return true;
       document.querySelector('button[aria-label="Iniciar"]')?.click();
       return false;`,
    );
    if (started) return;
    if (Date.now() > deadline) throw new Error("no start button");
    await sleep(200);
  }
}
