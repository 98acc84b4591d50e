import { describe, expect, it } from "vitest";
import { commandForKey, type KeyCommand, type KeyPress } from "./keyboard";

function key(code: string, held = ""): KeyPress {
  return {
    code,
    ctrlKey: held.includes("ctrl"),
    shiftKey: held.includes("shift"),
    altKey: held.includes("alt"),
    metaKey: held.includes("meta"),
  };
}

const tab = (name: string): KeyCommand => ({ kind: "tab", tab: name }) as KeyCommand;

describe("the key table", () => {
  // [code, modifiers held, full screen, in an editable element, expected command]
  const cases: [string, string, boolean, boolean, KeyCommand | null][] = [
    ["Escape", "", true, false, { kind: "leaveFullscreen" }],
    ["Escape", "", true, true, { kind: "leaveFullscreen" }],
    ["Escape", "", false, true, null],
    ["Escape", "", false, false, { kind: "reset" }],
    ["Escape", "ctrl", false, false, { kind: "reset" }],
    ["F11", "", false, true, { kind: "switchFullscreen" }],
    ["F11", "", true, false, { kind: "switchFullscreen" }],
    ["KeyF", "ctrl shift", false, true, { kind: "switchFullscreen" }],
    ["KeyF", "ctrl", false, false, null],
    ["Space", "", false, false, { kind: "playPause" }],
    ["Space", "ctrl", false, false, { kind: "playPause" }],
    ["Space", "", false, true, null],
    ["Enter", "", false, false, null],
    ["KeyN", "ctrl", false, false, { kind: "skip" }],
    ["KeyN", "ctrl shift", false, false, { kind: "skip" }],
    ["KeyN", "meta", false, false, null],
    ["KeyN", "", false, false, null],
    ["KeyD", "", false, false, { kind: "distraction" }],
    ["KeyD", "shift", false, false, { kind: "distraction" }],
    ["KeyD", "ctrl", false, false, null],
    ["KeyD", "alt", false, false, null],
    ["KeyD", "meta", false, false, null],
    ["KeyD", "", false, true, null],
    ["KeyM", "ctrl", false, false, { kind: "miniMode" }],
    ["KeyM", "ctrl", false, true, null],
    ["Digit1", "ctrl", false, false, tab("timer")],
    ["Digit2", "ctrl", false, false, tab("calendar")],
    ["Digit3", "ctrl", false, false, tab("stats")],
    ["Digit4", "ctrl", false, false, tab("settings")],
    ["Comma", "ctrl", false, false, tab("settings")],
    ["Digit2", "meta", false, false, null],
    ["Digit2", "", false, false, null],
    ["Digit5", "ctrl", false, false, null],
    ["KeyA", "", false, false, null],
  ];

  it.each(cases)(
    "%s with [%s], full screen %s, editable %s",
    (code, held, fullscreen, inEditable, expected) => {
      expect(commandForKey(key(code, held), { fullscreen, inEditable })).toEqual(expected);
    },
  );

  it("opens no tab for the tasks view", () => {
    const tabs = ["Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Comma", "KeyT"].map(
      (code) => commandForKey(key(code, "ctrl"), { fullscreen: false, inEditable: false }),
    );
    expect(tabs).not.toContainEqual(tab("tasks"));
  });
});

describe("Space on a control", () => {
  it("leaves the press to the control and keeps the other keys", () => {
    const onControl = { fullscreen: false, inEditable: false, onSpaceControl: true };
    expect(commandForKey(key("Space"), onControl)).toBeNull();
    expect(commandForKey(key("Space", "ctrl"), onControl)).toBeNull();
    expect(commandForKey(key("KeyD"), onControl)).toEqual({ kind: "distraction" });
    expect(commandForKey(key("Escape"), onControl)).toEqual({ kind: "reset" });
    expect(commandForKey(key("Escape"), { ...onControl, fullscreen: true })).toEqual({
      kind: "leaveFullscreen",
    });
  });
});
