import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { describe, expect, it } from "vitest";
import {
  changeOf,
  foldSteps,
  keptBack,
  stepsSince,
  withFirst,
  without,
  withReplaced,
} from "./listChanges";
import type { ListStep } from "./types";

type Row = { n: number; note?: string };
const rows = (count: number): Row[] => Array.from({ length: count }, (_, n) => ({ n }));

describe("stepsSince", () => {
  it("gives the steps from the nearest known list, oldest first, with the records they put in", () => {
    const loaded = rows(3);
    const added = withFirst(loaded, { n: -1 });
    const edited = withReplaced(
      added,
      (row) => row.n === 1,
      (row) => ({ ...row, note: "x" }),
    );
    const untouched = withReplaced(
      edited,
      () => false,
      (row) => row,
    );
    const deleted = without(untouched, (row) => row.n === 0);
    const found = stepsSince(deleted, (list) => list === loaded);
    expect(found?.ancestor).toBe(loaded);
    // The change that left every record in place has no step.
    expect(found?.steps).toEqual([
      { removed: [], added: [[0, { n: -1 }]] },
      { removed: [2], added: [[2, { n: 1, note: "x" }]] },
      { removed: [1], added: [] },
    ]);
    expect(found?.steps[0].added[0][1]).toBe(added[0]);
    expect(stepsSince(deleted, (list) => list === deleted)).toEqual({
      ancestor: deleted,
      steps: [],
    });
  });

  it("finds nothing past a list made another way, or further back than asked", () => {
    const loaded = rows(2);
    const spread = [...withFirst(loaded, { n: 9 })];
    expect(stepsSince(withFirst(spread, { n: 8 }), (list) => list === loaded)).toBeNull();
    const twice = withFirst(withFirst(loaded, { n: 7 }), { n: 6 });
    expect(stepsSince(twice, (list) => list === loaded, 1)).toBeNull();
    expect(stepsSince(twice, (list) => list === loaded, 2)?.steps).toHaveLength(2);
  });
});

describe("what a change keeps alive", () => {
  // A full collection on demand, as the engine's own flag gives it.
  setFlagsFromString("--expose-gc");
  const collect = runInNewContext("gc") as () => void;
  // A weak reference made in a task keeps its list until that task ends.
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

  /**
   * Lists made one from the other, each by one of the store's kinds of
   * change, as weak references oldest first; only the newest is returned.
   */
  function madeInTurn(count: number) {
    let list = rows(10_000);
    const made = [new WeakRef(list)];
    for (let at = 1; at < count; at += 1) {
      const chosen = list[at];
      if (at % 3 === 0) list = withFirst(list, { n: -at });
      else if (at % 3 === 1) {
        list = withReplaced(
          list,
          (row) => row === chosen,
          (row) => ({ ...row, note: "x" }),
        );
      } else list = without(list, (row) => row === chosen);
      made.push(new WeakRef(list));
    }
    return { made, newest: list };
  }

  it("holds the lists it was made from as far back as a reader looks, and no further", async () => {
    const { made, newest } = madeInTurn(keptBack + 4);
    await nextTask();
    collect();
    // Nothing holds the lists but their changes: those more than `keptBack`
    // changes before the newest are gone, the others are still there.
    const alive = made.map((list) => list.deref() !== undefined);
    expect(alive).toEqual(made.map((_, at) => at >= made.length - 1 - keptBack));
    // So a reader that kept facts of any of those reads only what changed.
    const oldest = made[made.length - 1 - keptBack].deref();
    expect(stepsSince(newest, (list) => list === oldest)?.steps).toHaveLength(keptBack);
    expect(changeOf(oldest as Row[])).toBeNull();
  });

  it("keeps the way back through every list that something else still holds", async () => {
    const { made, newest } = madeInTurn(keptBack + 4);
    // A reader (a view's memo, the saves' ledger) holds the third list.
    const held = made[2].deref();
    await nextTask();
    collect();
    expect(made[1].deref()).toBeUndefined();
    expect(stepsSince(newest, (list) => list === held)?.steps).toHaveLength(made.length - 3);
  });
});

describe("foldSteps", () => {
  /** `list` after `step`, as the host applies one. */
  const applied = (list: readonly unknown[], step: ListStep): unknown[] => {
    const kept = list.filter((_, position) => !step.removed.includes(position));
    const length = kept.length + step.added.length;
    const next: unknown[] = [];
    let from = 0;
    let added = 0;
    for (let position = 0; position < length; position += 1) {
      if (added < step.added.length && step.added[added][0] === position) {
        next.push(step.added[added][1]);
        added += 1;
      } else next.push(kept[from++]);
    }
    return next;
  };

  it("gives one step that makes what the steps make in turn, on any list they fit", () => {
    let seed = 7;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    const below = (bound: number) => Math.floor(random() * bound);
    for (let run = 0; run < 200; run += 1) {
      const base = Array.from({ length: below(12) }, (_, at) => `b${at}`);
      let list: unknown[] = base;
      const steps: ListStep[] = [];
      for (let count = below(40); count > 0; count -= 1) {
        const removed = new Set<number>();
        for (let taken = below(3); taken > 0 && list.length > 0; taken -= 1) {
          removed.add(below(list.length));
        }
        const putIn = below(3);
        const length = list.length - removed.size + putIn;
        const places = new Set<number>();
        while (places.size < putIn) places.add(below(length));
        const step: ListStep = {
          removed: [...removed].sort((a, b) => a - b),
          added: [...places]
            .sort((a, b) => a - b)
            .map((at): [number, unknown] => [at, `s${run}-${steps.length}-${at}`]),
        };
        steps.push(step);
        list = applied(list, step);
      }
      const folded = foldSteps(steps);
      expect(folded.length).toBeLessThanOrEqual(1);
      expect(folded.reduce(applied, base)).toEqual(list);
    }
  });

  it("leaves nothing of a record put in and taken out again", () => {
    const steps: ListStep[] = [
      { removed: [], added: [[0, "x"]] },
      { removed: [0], added: [] },
    ];
    expect(foldSteps(steps)).toEqual([]);
  });
});
