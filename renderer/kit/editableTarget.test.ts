import { describe, expect, it } from "vitest";
import { isEditableTarget } from "./editableTarget";

describe("editable elements", () => {
  it.each([
    ["<input>", "input", true],
    ["<select><option>a</option></select>", "select", true],
    ["<textarea></textarea>", "textarea", true],
    ['<div contenteditable="true"><b>x</b></div>', "b", true],
    ['<div contenteditable="true"><span contenteditable="false">x</span></div>', "span", false],
    ["<button>x</button>", "button", false],
    ["<div>x</div>", "div", false],
  ])("%s", (html, selector, editable) => {
    document.body.innerHTML = html;
    expect(isEditableTarget(document.body.querySelector(selector))).toBe(editable);
  });

  it("does not count the window or nothing", () => {
    expect(isEditableTarget(window)).toBe(false);
    expect(isEditableTarget(null)).toBe(false);
  });
});
