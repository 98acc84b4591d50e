import { act, render } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { backgroundMotionAttribute } from "./backgroundMotion";
import { MeshBackground } from "./MeshBackground";

// jsdom applies plain stylesheet rules to computed display values, so the
// real background rules decide here which layers each theme shows.
const backgroundCss = readFileSync(join(import.meta.dirname, "styles", "background.css"), "utf8");

let sheet: HTMLStyleElement;

beforeEach(() => {
  sheet = document.createElement("style");
  sheet.textContent = backgroundCss;
  document.head.append(sheet);
});

afterEach(() => {
  sheet.remove();
  document.documentElement.removeAttribute("data-color-theme");
  document.documentElement.className = "dark";
});

function layer(selector: string): HTMLElement {
  const element = document.querySelector<HTMLElement>(`.mesh-background ${selector}`);
  if (!element) throw new Error(`no layer ${selector}`);
  return element;
}

function shown(element: Element): boolean {
  for (let at: Element | null = element; at; at = at.parentElement) {
    if (getComputedStyle(at).display === "none") return false;
  }
  return true;
}

const blobs = () => [...document.querySelectorAll(".mesh-blob")];
const aeroLayers = () => [
  ...document.querySelectorAll(".aero-sky, .aero-cloud, .aero-hills, .aero-bubbles, .aero-flare"),
];

describe("MeshBackground layers", () => {
  it("stacks its layers in order over the whole window, never taking the pointer", () => {
    render(<MeshBackground />);
    const root = document.querySelector(".mesh-background")!;
    expect(root).toHaveClass("fixed", "inset-0", "pointer-events-none", "overflow-hidden", "z-0");
    const layers = [...root.children].map((child) =>
      child.className.split(" ").slice(0, 2).join(" "),
    );
    expect(layers).toEqual([
      "mesh-background-base absolute",
      "mesh-blob absolute",
      "mesh-blob absolute",
      "mesh-blob absolute",
      "mesh-background-canvas",
      "aero-sky",
      "aero-cloud aero-cloud-one",
      "aero-cloud aero-cloud-two",
      "aero-hills",
      "aero-bubbles",
      "aero-flare aero-flare-one",
      "aero-flare aero-flare-two",
      "mesh-grain absolute",
    ]);
    expect(layer(".mesh-background-base").style.background).toBe("var(--mesh-gradient)");
    expect(blobs().map((blob) => (blob as HTMLElement).style.backgroundColor)).toEqual([
      "var(--mesh-blob-1)",
      "var(--mesh-blob-2)",
      "var(--mesh-blob-3)",
    ]);
    expect(blobs().map((blob) => blob.className.match(/animate-blob-\w+/)?.[0])).toEqual([
      "animate-blob-float",
      "animate-blob-spin",
      "animate-blob-float",
    ]);
    const grain = root.lastElementChild as HTMLElement;
    expect(grain).toHaveClass("opacity-[0.035]", "mix-blend-overlay");
    expect(grain.style.backgroundSize).toBe("24px 24px");
  });

  it("places twelve bubbles by their index, each already under way", () => {
    render(<MeshBackground />);
    const bubbles = layer(".aero-bubbles");
    expect(bubbles).toHaveAttribute("aria-hidden", "true");
    const styles = [...bubbles.querySelectorAll("i")].map((bubble) => [
      bubble.style.left,
      bubble.style.width,
      bubble.style.animationDuration,
      bubble.style.animationDelay,
    ]);
    expect(styles).toEqual([
      ["4%", "8px", "16s", "0s"],
      ["12%", "12px", "17.7s", "-1.4s"],
      ["20%", "16px", "19.4s", "-2.8s"],
      ["28%", "20px", "21.1s", "-4.2s"],
      ["36%", "8px", "22.8s", "-5.6s"],
      ["44%", "12px", "24.5s", "-7s"],
      ["52%", "16px", "26.2s", "-8.4s"],
      ["60%", "20px", "27.9s", "-9.8s"],
      ["68%", "8px", "29.6s", "-11.2s"],
      ["76%", "12px", "31.3s", "-12.6s"],
      ["84%", "16px", "33s", "-14s"],
      ["92%", "20px", "34.7s", "-15.4s"],
    ]);
  });

  it.each([
    // theme attribute, blobs shown, aero layers shown, whole background shown
    ["aurora", true, false, true],
    ["lumivale-aero", false, true, true],
    ["oled", true, false, false],
    [null, true, false, true],
  ] as const)(
    "under theme %s shows blobs %s, aero %s, anything %s",
    (theme, blobsShown, aeroShown, anything) => {
      if (theme) document.documentElement.setAttribute("data-color-theme", theme);
      render(<MeshBackground />);

      expect(shown(document.querySelector(".mesh-background")!)).toBe(anything);
      if (!anything) return;
      expect(blobs().map(shown)).toEqual([blobsShown, blobsShown, blobsShown]);
      expect(aeroLayers()).toHaveLength(7);
      expect(aeroLayers().map(shown)).toEqual(Array(7).fill(aeroShown));
    },
  );

  it("follows a theme switch without a render of its own", () => {
    document.documentElement.setAttribute("data-color-theme", "lumivale-aero");
    render(<MeshBackground />);
    expect(shown(layer(".aero-sky"))).toBe(true);

    document.documentElement.setAttribute("data-color-theme", "aurora");

    expect(shown(layer(".aero-sky"))).toBe(false);
    expect(blobs().every(shown)).toBe(true);
  });
});

describe("MeshBackground motion", () => {
  it("marks the document while mounted and clears the mark when unmounted", () => {
    const root = document.documentElement;
    const view = render(<MeshBackground />);
    // jsdom's document never has the focus, so the background starts paused.
    expect(root.getAttribute(backgroundMotionAttribute)).toBe("paused");

    act(() => {
      window.dispatchEvent(new FocusEvent("focus"));
    });
    expect(root.getAttribute(backgroundMotionAttribute)).toBe("running");

    view.unmount();
    expect(root.hasAttribute(backgroundMotionAttribute)).toBe(false);
  });
});
