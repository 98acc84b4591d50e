import { describe, expect, it } from "vitest";
import { isEditableTarget, isSpaceOperatedTarget } from "./editableTarget";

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

describe("controls that Space operates", () => {
  it.each([
    ["<button>x</button>", "button", true],
    ['<a href="#x">x</a>', "a", true],
    ["<a>x</a>", "a", false],
    ['<input type="checkbox">', "input", true],
    ["<select><option>a</option></select>", "select", true],
    ['<div role="tab" tabindex="0">x</div>', "div", true],
    ['<div role="switch" tabindex="0">x</div>', "div", true],
    ['<li role="option" tabindex="0">x</li>', "li", true],
    ["<details><summary>x</summary></details>", "summary", true],
    ['<li tabindex="0">a task</li>', "li", false],
    ['<main tabindex="-1">x</main>', "main", false],
  ])("%s", (html, selector, operated) => {
    document.body.innerHTML = html;
    expect(isSpaceOperatedTarget(document.body.querySelector(selector))).toBe(operated);
  });
});
