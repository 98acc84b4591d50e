import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { describe, expect, it } from "vitest";
import { changeOf, stepsSince, withFirst, without, withReplaced } from "./listChanges";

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

  /** Four lists, each made from the one before; only the newest two are returned. */
  function madeInTurn() {
    const first = rows(10_000);
    const second = withFirst(first, { n: -1 });
    const third = withReplaced(
      second,
      (row) => row.n === 5,
      (row) => ({ ...row, note: "x" }),
    );
    const fourth = without(third, (row) => row.n === 6);
    return {
      older: [new WeakRef(first), new WeakRef(second)],
      third: new WeakRef(third),
      fourth,
    };
  }

  it("holds the list it was made from only until a list is made from its own", async () => {
    const { older, third, fourth } = madeInTurn();
    await nextTask();
    collect();
    // Nothing holds the older lists but their changes, which now hold them weakly.
    expect(older.map((list) => list.deref())).toEqual([undefined, undefined]);
    // The newest list still knows its change, so a reader that kept facts
    // of the list before reads only what changed; the one before has no
    // way back left and is read from scratch.
    const before = third.deref();
    expect(before).toBeDefined();
    expect(changeOf(fourth)?.from).toBe(before);
    expect(changeOf(before as Row[])).toBeNull();
  });

  it("keeps the way back through every list that something else still holds", async () => {
    const { older, fourth } = madeInTurn();
    // A reader (a view's memo, the saves' ledger) still holds the second list.
    const held = older[1].deref();
    await nextTask();
    collect();
    expect(older[0].deref()).toBeUndefined();
    expect(stepsSince(fourth, (list) => list === held)?.steps).toHaveLength(2);
  });
});
