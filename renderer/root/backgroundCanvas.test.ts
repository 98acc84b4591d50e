import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backgroundCanvasAttribute, startBackgroundCanvas } from "./backgroundCanvas";

// jsdom draws nothing: a context that only counts the window-sized drawings
// (each one repaints the whole window under the page).
function fakeContext(drawn: { count: number }) {
  const gradient = { addColorStop: () => undefined };
  return {
    fillStyle: "" as unknown,
    globalAlpha: 1,
    globalCompositeOperation: "source-over",
    imageSmoothingEnabled: true,
    setTransform: () => undefined,
    clearRect: () => undefined,
    fillRect: () => undefined,
    save: () => undefined,
    restore: () => undefined,
    translate: () => undefined,
    scale: () => undefined,
    beginPath: () => undefined,
    arc: () => undefined,
    fill: () => undefined,
    createRadialGradient: () => gradient,
    createPattern: () => ({}),
    drawImage: () => {
      drawn.count += 1;
    },
  };
}

describe("the background canvas", () => {
  const drawn = { count: 0 };
  let blob: HTMLElement;

  beforeEach(() => {
    drawn.count = 0;
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => fakeContext(drawn) as unknown as CanvasRenderingContext2D,
    );
    document.documentElement.style.setProperty(
      "--mesh-gradient",
      "radial-gradient(circle at 20% 30%, rgba(124, 58, 237, 0.3) 0%, transparent 50%)",
    );
    document.body.innerHTML = `
      <div class="mesh-background">
        <div class="mesh-background-base"></div>
        <div class="mesh-blob" style="--blob-colour: rgba(124, 58, 237, 0.2)"></div>
        <canvas class="mesh-background-canvas"></canvas>
        <div class="mesh-grain" style="opacity: 0.035"></div>
      </div>`;
    blob = document.querySelector(".mesh-blob")!;
  });

  afterEach(() => {
    vi.restoreAllMocks();
    document.documentElement.removeAttribute("style");
    document.documentElement.removeAttribute(backgroundCanvasAttribute);
    document.body.innerHTML = "";
  });

  it("draws again only when what it draws from has changed", async () => {
    const canvas = startBackgroundCanvas()!;
    expect(canvas).not.toBeNull();
    expect(document.documentElement.hasAttribute(backgroundCanvasAttribute)).toBe(true);
    expect(drawn.count).toBe(1);

    const cases: [string, () => void, number][] = [
      ["a step that moved nothing", () => undefined, 0],
      ["a moved blob", () => (blob.style.transform = "translate(4px, -3px)"), 1],
      ["the same place again", () => (blob.style.transform = "translate(4px, -3px)"), 0],
      ["a blob the theme hides", () => (blob.style.display = "none"), 1],
      ["a step while it stays hidden", () => undefined, 0],
      [
        "another theme's colours",
        () =>
          document.documentElement.style.setProperty(
            "--mesh-gradient",
            "radial-gradient(circle at 20% 30%, rgba(6, 182, 212, 0.3) 0%, transparent 50%)",
          ),
        1,
      ],
    ];
    for (const [what, change, draws] of cases) {
      const before = drawn.count;
      change();
      // The document element's style is watched; the blobs' steps call paint.
      await Promise.resolve();
      canvas.paint();
      expect(drawn.count - before, what).toBe(draws);
    }
    canvas.stop();
  });
});
