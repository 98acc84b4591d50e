import { describe, expect, it } from "vitest";
import {
  baseLayerGeometry,
  blobDisc,
  colourChannels,
  parseBaseGradient,
  withAlpha,
  type BaseGradientLayer,
} from "./backgroundCanvasShapes";
import { themeIds, themeTable } from "../kit/themes";

describe("the base gradient as the themes write it", () => {
  it("reads every theme's base in both modes, so none falls back to the costly drawing", () => {
    for (const id of themeIds) {
      for (const mode of ["light", "dark"] as const) {
        const text = themeTable[id].modes[mode].meshGradient;
        const layers = parseBaseGradient(text);
        expect(layers, `${id} ${mode}`).not.toBeNull();
        expect(layers!.length).toBe(text === "none" ? 0 : text.split("radial-gradient").length - 1);
      }
    }
  });

  it("reads shape, centre, colour and fade of each layer", () => {
    expect(
      parseBaseGradient(
        "radial-gradient(circle at 15% 20%, rgba(99,102,241,.22) 0%, transparent 45%), radial-gradient(ellipse at 12.5% 88%, #fff, transparent 52%)",
      ),
    ).toEqual([
      { shape: "circle", atX: 15, atY: 20, colour: "rgba(99,102,241,.22)", fadeEnd: 45 },
      { shape: "ellipse", atX: 12.5, atY: 88, colour: "#fff", fadeEnd: 52 },
    ]);
  });

  it.each([
    ["a linear gradient", "linear-gradient(180deg, #000, #fff)"],
    ["a sized circle", "radial-gradient(circle 40px at 15% 20%, #fff, transparent 45%)"],
    ["a third stop", "radial-gradient(circle at 15% 20%, #fff, #000 10%, transparent 45%)"],
    [
      "one good and one unknown layer",
      "radial-gradient(circle at 1% 2%, #fff, transparent 4%), url(x.png)",
    ],
    ["nothing", "  "],
  ])("leaves %s to the stylesheet", (_, text) => {
    expect(parseBaseGradient(text)).toBeNull();
  });
});

describe("where a base layer reaches", () => {
  const layer = (shape: "circle" | "ellipse", atX: number, atY: number): BaseGradientLayer => ({
    shape,
    atX,
    atY,
    colour: "#fff",
    fadeEnd: 50,
  });

  it.each([
    // 1000 × 600 box: the farthest corner from (150, 120) is (1000, 600).
    { given: layer("circle", 15, 20), expected: { cx: 150, cy: 120, rx: 976.17, ry: 976.17 } },
    { given: layer("circle", 50, 50), expected: { cx: 500, cy: 300, rx: 583.1, ry: 583.1 } },
    // An ellipse keeps the proportions of its farthest sides (850 and 480).
    { given: layer("ellipse", 15, 20), expected: { cx: 150, cy: 120, rx: 1202.08, ry: 678.82 } },
  ])("$given.shape at $given.atX% $given.atY%", ({ given, expected }) => {
    const geometry = baseLayerGeometry(given, 1000, 600);
    for (const key of ["cx", "cy", "rx", "ry"] as const) {
      expect(geometry[key]).toBeCloseTo(expected[key], 1);
    }
  });
});

describe("the disc a blob shows", () => {
  const box = { left: -50, top: -70, width: 400, height: 400 };

  it.each([
    { case: "still", transform: "none", expected: { cx: 150, cy: 130, r: 392 } },
    {
      case: "moved and grown",
      transform: "matrix(1.08, 0, 0, 1.08, 40, -30)",
      expected: { cx: 190, cy: 100, r: 423.36 },
    },
    {
      // A quarter turn at 1.15: the disc only grows.
      case: "turned and grown",
      transform: "matrix(0, 1.15, -1.15, 0, 0, 0)",
      expected: { cx: 150, cy: 130, r: 450.8 },
    },
  ])("$case", ({ transform, expected }) => {
    const disc = blobDisc(box, transform)!;
    expect(disc.cx).toBeCloseTo(expected.cx, 5);
    expect(disc.cy).toBeCloseTo(expected.cy, 5);
    expect(disc.r).toBeCloseTo(expected.r, 5);
  });

  it("is not drawn from a transform it cannot read", () => {
    expect(blobDisc(box, "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)")).toBeNull();
    expect(blobDisc(box, "matrix(1, 0, 0, 1, NaN, 0)")).toBeNull();
  });
});

describe("colours as the canvas writes them back", () => {
  it.each([
    ["#7c3aed", [124, 58, 237, 1]],
    ["rgba(6, 182, 212, 0.15)", [6, 182, 212, 0.15]],
    ["rgb(1, 2, 3)", [1, 2, 3, 1]],
    ["color(srgb 1 0 0)", null],
    ["rgba(1, 2)", null],
  ])("%s", (text, expected) => {
    expect(colourChannels(text)).toEqual(expected);
  });

  it("scales only the alpha", () => {
    expect(withAlpha([124, 58, 237, 0.2], 0.45)).toBe("rgba(124, 58, 237, 0.09)");
    expect(withAlpha([124, 58, 237, 0.2], 0)).toBe("rgba(124, 58, 237, 0)");
  });
});
