import { describe, expect, it } from "vitest";
import type { ActiveTimer } from "../types";
import {
  buildActiveTimer,
  buildSession,
  recordedSeconds,
  recoveredState,
  type PhaseEnding,
} from "./records";
import { initialTimerState, type TimerState } from "./types";

const END_MS = Date.UTC(2026, 0, 5, 10, 0, 0);

function phase(changes: Partial<TimerState> = {}): TimerState {
  return { ...initialTimerState, status: "running", ...changes };
}

describe("session of a finished phase", () => {
  it.each<{ ending: PhaseEnding; note: string; expected: string | undefined }>([
    { ending: "completed", note: "", expected: "" },
    { ending: "completed", note: "informe", expected: "informe" },
    { ending: "cancelled", note: "", expected: "[Sesión cancelada]" },
    { ending: "cancelled", note: " informe ", expected: "[Cancelado]  informe " },
    { ending: "skipped", note: "", expected: undefined },
    { ending: "skipped", note: "informe", expected: "[Salto de fase] informe" },
  ])("$ending with note '$note'", ({ ending, note, expected }) => {
    const session = buildSession(phase({ note }), ending, 600, END_MS);
    if (expected === undefined) expect(session).not.toHaveProperty("note");
    else expect(session.note).toBe(expected);
  });

  it.each<{ type: TimerState["type"]; ending: PhaseEnding; keepsTask: boolean }>([
    { type: "pomodoro", ending: "completed", keepsTask: true },
    { type: "shortBreak", ending: "completed", keepsTask: true },
    { type: "countdown", ending: "cancelled", keepsTask: true },
    { type: "longBreak", ending: "cancelled", keepsTask: false },
    { type: "shortBreak", ending: "skipped", keepsTask: false },
    { type: "stopwatch", ending: "skipped", keepsTask: true },
  ])("$type $ending keeps its task: $keepsTask", ({ type, ending, keepsTask }) => {
    const session = buildSession(phase({ type, selectedTaskId: "task_1" }), ending, 120, END_MS);
    expect("taskId" in session).toBe(keepsTask);
  });

  it("ends at the recording time and starts exactly its duration earlier", () => {
    const distractions = [{ at: "2026-01-05T09:30:00.000Z", category: "ruido" as const }];
    const session = buildSession(
      phase({ selectedProjectId: "proj-study", distractions, blockerWarnings: 2 }),
      "completed",
      1500,
      END_MS,
    );
    expect(session).toEqual({
      projectId: "proj-study",
      startedAt: "2026-01-05T09:35:00.000Z",
      endedAt: "2026-01-05T10:00:00.000Z",
      durationSec: 1500,
      type: "pomodoro",
      note: "",
      distractions,
      blockerWarnings: 2,
    });
    expect(session).not.toHaveProperty("taskId");
    expect(session.distractions).not.toBe(distractions);
  });

  it.each([
    { type: "pomodoro", target: 1500, elapsed: 5000, recorded: 1500 },
    { type: "countdown", target: 600, elapsed: 599, recorded: 599 },
    { type: "stopwatch", target: 0, elapsed: 5000, recorded: 5000 },
  ] as const)("a $type records at most its target", ({ type, target, elapsed, recorded }) => {
    expect(recordedSeconds({ type, targetDurationSec: target }, elapsed)).toBe(recorded);
  });
});

describe("stored active timer", () => {
  it("holds the phase with optional fields absent when empty", () => {
    const stored = buildActiveTimer(
      phase({ startedTimestamp: 1000, accumulatedElapsedSec: 30, elapsedSec: 99 }),
      1000,
    );
    expect(stored).toEqual({
      type: "pomodoro",
      status: "running",
      startedTimestamp: 1000,
      accumulatedElapsedSec: 30,
      targetDurationSec: 1500,
      projectId: "proj-deepwork",
      distractions: [],
      blockerWarnings: 0,
      presetId: "preset-classic",
      currentCycle: 1,
      note: "",
      lastHeartbeat: 1000,
    });
  });

  it("carries the task and blocker key when present, and no start time when paused", () => {
    const stored = buildActiveTimer(
      phase({ status: "paused", selectedTaskId: "task_1", blockerSessionKey: "key" }),
      5000,
    );
    expect(stored).toMatchObject({
      status: "paused",
      startedTimestamp: null,
      taskId: "task_1",
      blockerSessionKey: "key",
    });
  });
});

describe("recovery of a stored timer", () => {
  const stored: ActiveTimer = {
    type: "pomodoro",
    status: "running",
    startedTimestamp: 1_000_000,
    accumulatedElapsedSec: 300,
    targetDurationSec: 1500,
    projectId: "proj-coding",
    taskId: "task_9",
    distractions: [{ at: "2026-01-05T09:00:00.000Z", category: "móvil" }],
    blockerWarnings: 1,
    blockerSessionKey: "k-1",
    presetId: "preset-quick",
    currentCycle: 3,
    note: "algo",
    lastHeartbeat: 1_600_000,
  };

  it("counts a running timer up to its last heartbeat and restores it paused", () => {
    expect(recoveredState(stored)).toEqual({
      type: "pomodoro",
      status: "paused",
      startedTimestamp: null,
      accumulatedElapsedSec: 900,
      targetDurationSec: 1500,
      currentCycle: 3,
      selectedProjectId: "proj-coding",
      selectedTaskId: "task_9",
      selectedPresetId: "preset-quick",
      note: "algo",
      distractions: stored.distractions,
      blockerWarnings: 1,
      blockerSessionKey: "k-1",
      elapsedSec: 900,
      remainingSec: 600,
      progress: 0.6,
    });
  });

  it.each([
    { case: "paused: the stretch is not counted", changes: { status: "paused" }, elapsed: 300 },
    { case: "heartbeat before the start", changes: { lastHeartbeat: 10 }, elapsed: 300 },
    { case: "no heartbeat", changes: { lastHeartbeat: undefined }, elapsed: 300 },
    {
      case: "negative accumulated seconds",
      changes: { accumulatedElapsedSec: -50, status: "paused" },
      elapsed: 0,
    },
  ])("$case", ({ changes, elapsed }) => {
    const state = recoveredState({ ...stored, ...changes } as ActiveTimer);
    expect(state.elapsedSec).toBe(elapsed);
    expect(state.accumulatedElapsedSec).toBe(elapsed);
  });

  it("fills missing or broken fields with the engine's defaults", () => {
    const broken = {
      type: "nap",
      status: "running",
      startedTimestamp: null,
      distractions: "x",
    } as unknown as ActiveTimer;
    expect(recoveredState(broken)).toEqual({
      ...initialTimerState,
      status: "paused",
    });
  });

  it("clamps remaining time and progress of a phase restored past its target", () => {
    const state = recoveredState({ ...stored, accumulatedElapsedSec: 2000, status: "paused" });
    expect(state.remainingSec).toBe(0);
    expect(state.progress).toBe(1);
  });
});
