import { describe, expect, it } from "vitest";
import { makeRecordId } from "./ids";
import { isRecoverableTimer, layOver, nextTaskOrder, withoutTaskReference } from "./records";
import type { Task } from "./types";

const pausedTimer = {
  type: "pomodoro",
  status: "paused",
  startedTimestamp: null,
  accumulatedElapsedSec: 300,
  targetDurationSec: 1500,
  projectId: "proj-deepwork",
  distractions: [],
  blockerWarnings: 0,
  presetId: "preset-classic",
  currentCycle: 2,
  note: "",
  lastHeartbeat: 1_700_000_000_000,
};

describe("isRecoverableTimer", () => {
  it.each([
    ["a paused pomodoro", pausedTimer, true],
    [
      "a running countdown",
      { ...pausedTimer, type: "countdown", status: "running", startedTimestamp: 1 },
      true,
    ],
    ["a running timer without its start", { ...pausedTimer, status: "running" }, true],
    ["a long break", { ...pausedTimer, type: "longBreak" }, true],
    // Whatever is missing or unusable is restored with the recovery's defaults.
    [
      "a paused pomodoro of 90 s and nothing else",
      { type: "pomodoro", status: "paused", accumulatedElapsedSec: 90 },
      true,
    ],
    ["an unknown status", { ...pausedTimer, status: "stopped" }, true],
    ["no status", { ...pausedTimer, status: undefined }, true],
    ["an unknown type", { ...pausedTimer, type: "meditation" }, true],
    ["a negative elapsed time", { ...pausedTimer, accumulatedElapsedSec: -5 }, true],
    ["an elapsed time as text", { ...pausedTimer, accumulatedElapsedSec: "300" }, true],
    ["no heartbeat", { ...pausedTimer, lastHeartbeat: undefined }, true],
    ["a NaN start", { ...pausedTimer, status: "running", startedTimestamp: NaN }, true],
    ["an idle timer", { ...pausedTimer, status: "idle" }, false],
    ["a number", 5, false],
    ["a text", "running", false],
    ["an array", [pausedTimer], false],
    ["null", null, false],
  ])("%s: %s", (_label, value, expected) => {
    expect(isRecoverableTimer(value)).toBe(expected);
  });
});

describe("nextTaskOrder", () => {
  const withOrders = (...orders: unknown[]) =>
    orders.map((order) => ({ order }) as unknown as Task);
  it.each([
    ["an empty list", withOrders(), 0],
    ["orders 0 and 5", withOrders(0, 5), 6],
    ["unordered orders", withOrders(7, 2), 8],
    ["only orders that are not numbers", withOrders("3", null, NaN), 0],
    ["a mix", withOrders("9", 4, undefined), 5],
    ["list elements that are not objects", [null, 3, ...withOrders(1)] as unknown as Task[], 2],
  ])("%s gives %d", (_label, tasks, expected) => {
    expect(nextTaskOrder(tasks)).toBe(expected);
  });
});

describe("layOver", () => {
  it("replaces named fields, removes those named without a value and keeps the rest", () => {
    const record = { id: "task_1", title: "Leer", projectId: "p", custom: { a: 1 } };
    expect(layOver(record, { title: "Escribir", projectId: undefined })).toEqual({
      id: "task_1",
      title: "Escribir",
      custom: { a: 1 },
    });
    expect(record.title).toBe("Leer");
  });

  it("keeps the identifier", () => {
    expect(layOver({ id: "a", name: "x" }, { id: "b" })).toEqual({ id: "a", name: "x" });
  });
});

describe("withoutTaskReference", () => {
  it("removes only a reference to the given task", () => {
    const session = { id: "s", taskId: "t1", note: "" };
    expect(withoutTaskReference(session, "t1")).toEqual({ id: "s", note: "" });
    expect(withoutTaskReference(session, "t2")).toBe(session);
    expect(withoutTaskReference(null, "t1")).toBeNull();
  });
});

describe("makeRecordId", () => {
  it.each([
    ["proj", 1_700_000_000_000, 0.5, "proj_1700000000000_i"],
    ["task", 42, 0.123456789, "task_42_4fzzz"],
    ["sess", 1, 0, "sess_1_"],
  ] as const)("%s at %d with %d gives %s", (prefix, now, random, expected) => {
    expect(makeRecordId(prefix, now, random)).toBe(expected);
  });

  it("has up to five base-36 characters after the time", () => {
    expect(makeRecordId("preset", 9)).toMatch(/^preset_9_[0-9a-z]{0,5}$/);
  });
});
