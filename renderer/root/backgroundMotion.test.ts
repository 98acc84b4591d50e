import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  backgroundMotionAttribute,
  backgroundMotionFor,
  watchBackgroundMotion,
} from "./backgroundMotion";

let visibility: DocumentVisibilityState = "visible";

function motion(): string | null {
  return document.documentElement.getAttribute(backgroundMotionAttribute);
}

function setVisibility(state: DocumentVisibilityState): void {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
}

beforeEach(() => {
  visibility = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
});

afterEach(() => {
  document.documentElement.removeAttribute(backgroundMotionAttribute);
});

describe("backgroundMotionFor", () => {
  it.each([
    [true, true, "running"],
    [false, true, "paused"],
    [true, false, "paused"],
    [false, false, "paused"],
  ] as const)("focused %s, visible %s: %s", (focused, visible, expected) => {
    expect(backgroundMotionFor(focused, visible)).toBe(expected);
  });
});

describe("watchBackgroundMotion", () => {
  it("starts from the window's focus at the time it begins", () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const stop = watchBackgroundMotion();
    expect(motion()).toBe("running");
    stop();
  });

  it("pauses on blur or hiding and runs again only when focused and visible", () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const stop = watchBackgroundMotion();

    window.dispatchEvent(new FocusEvent("blur"));
    expect(motion()).toBe("paused");

    window.dispatchEvent(new FocusEvent("focus"));
    expect(motion()).toBe("running");

    setVisibility("hidden");
    expect(motion()).toBe("paused");

    // Focus while still hidden (a window being restored) keeps it paused.
    window.dispatchEvent(new FocusEvent("focus"));
    expect(motion()).toBe("paused");

    setVisibility("visible");
    expect(motion()).toBe("running");
    stop();
  });

  it("ignores focus moving between the page's own elements", () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const stop = watchBackgroundMotion();
    const field = document.createElement("input");
    document.body.append(field);

    field.focus();
    field.blur();
    // A blur of an element seen by a capturing listener must not count either.
    field.dispatchEvent(new FocusEvent("blur", { bubbles: true }));

    expect(motion()).toBe("running");
    field.remove();
    stop();
  });

  it("stops listening and removes the mark when stopped", () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const stop = watchBackgroundMotion();
    stop();

    window.dispatchEvent(new FocusEvent("blur"));
    setVisibility("hidden");

    expect(motion()).toBeNull();
  });
});
