import { afterEach, describe, expect, it } from "vitest";
import {
  applyTheme,
  isThemeId,
  normalizeColorTheme,
  themeIds,
  themeTable,
  themeTokenNames,
  tokenPropertyName,
} from "./themes";

const root = document.documentElement;

function property(name: string): string {
  return root.style.getPropertyValue(name);
}

afterEach(() => {
  root.removeAttribute("style");
  root.removeAttribute("data-color-theme");
  root.removeAttribute("data-color-effect");
});

describe("theme ids", () => {
  it.each([
    ["aurora", true, "aurora"],
    ["lumivale-aero", true, "lumivale-aero"],
    ["oled", true, "oled"],
    ["OLED", false, "aurora"],
    ["aero", false, "aurora"],
    ["", false, "aurora"],
    [" oled", false, "aurora"],
    ["constructor", false, "aurora"],
    [null, false, "aurora"],
    [undefined, false, "aurora"],
    [3, false, "aurora"],
    [["oled"], false, "aurora"],
  ])("%j: isThemeId %s, normalised to %s", (value, isId, normalised) => {
    expect(isThemeId(value)).toBe(isId);
    expect(normalizeColorTheme(value)).toBe(normalised);
  });

  it("lists the themes in table order, each with a definition", () => {
    expect(themeIds).toEqual(["aurora", "lumivale-aero", "oled"]);
    expect(Object.keys(themeTable)).toEqual([...themeIds]);
  });

  it("keeps the table read-only", () => {
    expect(() => {
      (themeTable.aurora.modes.dark as Record<string, string>).heat0 = "red";
    }).toThrow();
  });
});

describe("theme tokens", () => {
  it.each([
    ["accentPrimary", "--accent-primary"],
    ["backgroundTop", "--background-top"],
    ["meshBlob1", "--mesh-blob-1"],
    ["chart2", "--chart-2"],
    ["heat0", "--heat-0"],
    ["background", "--background"],
  ])("%s is written as %s", (token, name) => {
    expect(tokenPropertyName(token)).toBe(name);
  });

  it("gives every theme and mode all 27 tokens as non-empty texts", () => {
    expect(themeTokenNames).toHaveLength(27);
    for (const id of themeIds) {
      for (const mode of ["dark", "light"] as const) {
        const tokens = themeTable[id].modes[mode];
        expect(Object.keys(tokens).sort()).toEqual([...themeTokenNames].sort());
        for (const token of themeTokenNames) expect(tokens[token]).not.toBe("");
      }
    }
  });

  // Values in each column of the table, picked where columns are easy to mix up.
  it.each([
    ["aurora", "dark", "accentPrimary", "#8B5CF6"],
    ["aurora", "light", "heat2", "rgba(124,58,237,.35)"],
    ["aurora", "light", "chart1", "#7C3AED"],
    ["lumivale-aero", "light", "backgroundTop", "#0788E2"],
    ["lumivale-aero", "light", "heat4", "#7ED957"],
    ["lumivale-aero", "dark", "backgroundTop", "#063E69"],
    ["lumivale-aero", "dark", "heat4", "#A8E063"],
    [
      "lumivale-aero",
      "light",
      "accentGradient",
      "linear-gradient(115deg, #00A8E8 0%, #38C5EC 54%, #76D34D 100%)",
    ],
    ["oled", "dark", "meshGradient", "none"],
    ["oled", "light", "heat2", "rgba(34,211,238,.42)"],
  ] as const)("%s in %s mode has %s %s", (id, mode, token, value) => {
    expect(themeTable[id].modes[mode][token]).toBe(value);
  });
});

describe("applyTheme", () => {
  it("writes every token as its custom property, marks the theme and shows the page", () => {
    root.style.visibility = "hidden";
    applyTheme("lumivale-aero", "light");

    expect(root.getAttribute("data-color-theme")).toBe("lumivale-aero");
    expect(root.getAttribute("data-color-effect")).toBe("aero");
    const tokens = themeTable["lumivale-aero"].modes.light;
    for (const token of themeTokenNames) {
      expect(property(tokenPropertyName(token))).toBe(tokens[token]);
    }
    expect(property("--background-top")).toBe("#0788E2");
    expect(property("--mesh-blob-1")).toBe("transparent");
    expect(property("--heat-4")).toBe("#7ED957");
    expect(root.style.visibility).toBe("visible");
  });

  it("restores the new theme's tokens when switching themes", () => {
    applyTheme("lumivale-aero", "dark");
    applyTheme("aurora", "dark");
    expect(property("--mesh-blob-1")).toBe("rgba(124,58,237,.20)");
    expect(property("--mesh-blob-3")).toBe("rgba(79,70,229,.20)");
    expect(root.getAttribute("data-color-effect")).toBe("mesh");

    applyTheme("aurora", "light");
    expect(property("--heat-2")).toBe("rgba(124,58,237,.35)");
    expect(property("--chart-1")).toBe("#7C3AED");
    applyTheme("oled", "dark");
    expect(property("--heat-2")).toBe("rgba(34,211,238,.42)");
    expect(property("--chart-1")).toBe("#22D3EE");
    expect(property("--mesh-gradient")).toBe("none");
  });

  it("sets the same values for oled in both modes", () => {
    applyTheme("oled", "dark");
    const dark = themeTokenNames.map((token) => property(tokenPropertyName(token)));
    applyTheme("oled", "light");
    const light = themeTokenNames.map((token) => property(tokenPropertyName(token)));
    expect(light).toEqual(dark);
  });

  it("uses the Aurora tokens for an unknown id but keeps the given id", () => {
    applyTheme("sepia", "dark");
    expect(root.getAttribute("data-color-theme")).toBe("sepia");
    expect(property("--accent-primary")).toBe("#8B5CF6");
    expect(root.style.visibility).toBe("visible");
  });
});
