import { describe, expect, it } from "vitest";
import { initialTimerState, type TimerState } from "../model/timer/types";
import { elapsedAt } from "../views/window/miniClock";
import { buildMiniSnapshot, sameMiniReading } from "./miniSnapshot";

const data = {
  projects: [{ id: "proj-deepwork", name: "Deep Work", color: "#22C55E", createdAt: "" }],
  settings: { theme: "dark", colorTheme: "aurora" },
} as unknown as Parameters<typeof buildMiniSnapshot>[1];

const STARTED = Date.UTC(2026, 11, 15, 9, 0, 0, 300);

function running(fields: Partial<TimerState> = {}): TimerState {
  return {
    ...initialTimerState,
    status: "running",
    startedTimestamp: STARTED,
    accumulatedElapsedSec: 120,
    elapsedSec: 130,
    ...fields,
  };
}

describe("the moment a snapshot's clock reads", () => {
  it("is the whole second of the running stretch, however late the snapshot is built", () => {
    // Ten seconds into the stretch, built 640 ms or 2.9 s after the tick.
    for (const builtAt of [STARTED + 10_640, STARTED + 12_900]) {
      const snapshot = buildMiniSnapshot(running(), data, builtAt);
      expect(snapshot.updatedAt).toBe(STARTED + 10_000);
      // Counted on, the mini window reads what the main page's clock reads.
      for (const later of [STARTED + 10_999, STARTED + 11_000, STARTED + 75_400]) {
        expect(elapsedAt(snapshot, later)).toBe(120 + Math.floor((later - STARTED) / 1000));
      }
    }
  });

  it("is the moment it is built while the clock stands", () => {
    const now = STARTED + 50_000;
    const paused = { status: "paused", startedTimestamp: null } as const;
    expect(buildMiniSnapshot(running(paused), data, now).updatedAt).toBe(now);
    expect(buildMiniSnapshot(initialTimerState, data, now).updatedAt).toBe(now);
  });
});

describe("whether the mini window needs a new snapshot", () => {
  const base = buildMiniSnapshot(running(), data, STARTED + 10_100);
  it.each([
    { case: "the clock only counted on", next: running({ elapsedSec: 131 }), same: true },
    { case: "an hour later", next: running({ elapsedSec: 3730 }), same: true },
    {
      case: "a distraction",
      next: running({ distractions: [{ at: "", category: "otra" }] }),
      same: false,
    },
    { case: "paused", next: running({ status: "paused", startedTimestamp: null }), same: false },
    { case: "another project", next: running({ selectedProjectId: "proj-otro" }), same: false },
    {
      case: "resumed: a new running stretch",
      next: running({
        startedTimestamp: STARTED + 20_500,
        accumulatedElapsedSec: 140,
        elapsedSec: 140,
      }),
      same: false,
    },
  ])("$case", ({ next, same }) => {
    // A little after the tick that read the next state.
    const stretch =
      next.startedTimestamp === null ? 11 : next.elapsedSec - next.accumulatedElapsedSec;
    const now = (next.startedTimestamp ?? STARTED) + stretch * 1000 + 20;
    expect(sameMiniReading(base, buildMiniSnapshot(next, data, now), now)).toBe(same);
  });

  it("when the clock was set back before the phase began, the main page's time is sent", () => {
    // The running stretch counts as 0 s while the clock stands before its start.
    const now = STARTED - 60_000;
    const held = buildMiniSnapshot(running({ elapsedSec: 120 }), data, now);
    expect(sameMiniReading(base, held, now)).toBe(false);
  });

  it("always for the first one, and for a standing clock whose seconds changed", () => {
    expect(sameMiniReading(null, base, STARTED)).toBe(false);
    const paused = running({ status: "paused", startedTimestamp: null });
    const standing = buildMiniSnapshot(paused, data, 1);
    expect(sameMiniReading(standing, buildMiniSnapshot(paused, data, 99_000), 99_000)).toBe(true);
    const reset = { ...paused, elapsedSec: 0 };
    expect(sameMiniReading(standing, buildMiniSnapshot(reset, data, 99_000), 99_000)).toBe(false);
  });
});
