import { afterEach, describe, expect, it } from "vitest";
import { lastInputWasKeyboard, rememberLastInput } from "./lastInput";

const key = (name: string) => new KeyboardEvent("keydown", { key: name, bubbles: true });
const pointer = () => new Event("pointerdown", { bubbles: true });

describe("the last input", () => {
  let stop = () => {};
  afterEach(() => {
    stop();
    window.localStorage.clear();
  });

  // [inputs in turn, whether the last counts as a key]
  it.each<[string, Event[], boolean]>([
    ["a key", [pointer(), key("m")], true],
    ["a press of the pointer", [key("m"), pointer()], false],
    ["a modifier alone after a press", [pointer(), key("Control")], false],
    ["the key the engine cannot name", [pointer(), key("Unidentified")], true],
  ])("tells %s", (_what, inputs, keyboard) => {
    stop = rememberLastInput();
    for (const input of inputs) document.body.dispatchEvent(input);
    expect(lastInputWasKeyboard()).toBe(keyboard);
  });

  it("follows the other window's inputs, which reach it through the storage both share", () => {
    stop = rememberLastInput();
    document.body.dispatchEvent(key("m"));
    // The other window's press, as it reaches this one.
    window.localStorage.setItem("quillmet.lastInput", "pointer");
    expect(lastInputWasKeyboard()).toBe(false);
    document.body.dispatchEvent(key("m"));
    expect(lastInputWasKeyboard()).toBe(true);
  });
});
