// Contrast of the theme tokens as they are painted: each text and control
// colour laid over the card it sits on (the glass fill over the page's
// background), for every theme and mode. Text under 14 px needs 4.5:1, a
// focus ring or a control's edge 3:1. The open list of a drop-down is
// checked the same way, from the colours the host is given for it.
import { describe, expect, it } from "vitest";
import { colourOf, contrastRatio, hexOf, over, type Rgba } from "./colour";
import { popupListStyleFor } from "./popupListStyle";
import { themeIds, themeTable, type ColorMode, type ThemeId, type ThemeTokens } from "./themes";

const black: Rgba = { r: 0, g: 0, b: 0, a: 1 };

function card(tokens: ThemeTokens): Rgba {
  return over(colourOf(tokens.glassBg), over(colourOf(tokens.background), black));
}

function onCard(tokens: ThemeTokens, token: keyof ThemeTokens): number {
  const behind = card(tokens);
  return contrastRatio(over(colourOf(tokens[token]), behind), behind);
}

function inPopup(tokens: ThemeTokens, front: "text" | "selectedText" | "border"): number {
  const style = popupListStyleFor(tokens);
  const back = front === "selectedText" ? style.selectedBackground : style.background;
  return contrastRatio(colourOf(style[front]), colourOf(back));
}

const pairs: readonly { pair: string; least: number; ratio: (tokens: ThemeTokens) => number }[] = [
  { pair: "primary text on the card", least: 4.5, ratio: (t) => onCard(t, "textPrimary") },
  { pair: "secondary text on the card", least: 4.5, ratio: (t) => onCard(t, "textSecondary") },
  { pair: "muted text on the card", least: 4.5, ratio: (t) => onCard(t, "textMuted") },
  {
    // A box inside a card (bg-white/5): the statistics' lists, the export filters.
    pair: "muted text on a box in the card",
    least: 4.5,
    ratio: (t) => {
      const box = over({ r: 255, g: 255, b: 255, a: 0.05 }, card(t));
      return contrastRatio(over(colourOf(t.textMuted), box), box);
    },
  },
  { pair: "focus ring (accent) on the card", least: 3, ratio: (t) => onCard(t, "accentPrimary") },
  {
    // The tasks' "estimate reached" note: amber-500 at 10 % over the card.
    pair: "focus ring on the tasks' estimate note",
    least: 3,
    ratio: (t) => {
      const note = over({ ...colourOf("#f59e0b"), a: 0.1 }, card(t));
      return contrastRatio(colourOf(t.accentPrimary), note);
    },
  },
  { pair: "open list: text", least: 4.5, ratio: (t) => inPopup(t, "text") },
  { pair: "open list: selected row's text", least: 4.5, ratio: (t) => inPopup(t, "selectedText") },
  { pair: "open list: its edge", least: 3, ratio: (t) => inPopup(t, "border") },
];

const cases = themeIds.flatMap((themeId) =>
  (["dark", "light"] as ColorMode[]).flatMap((mode) =>
    pairs.map(({ pair, least, ratio }) => ({ themeId, mode, pair, least, ratio })),
  ),
);

// The ink that the theme rules (root/styles/themes/) put on a theme's own
// fills, against every colour of the fill: Lumivale Aero's fills are pale in
// both modes, so the white of the other themes does not read there, and
// OLED's accent ring does not show on its accent-filled note.
const aeroInk = "#07334a";
const gradientStops = (gradient: string) => [...gradient.matchAll(/#[0-9a-f]{6}/gi)].map(String);

const ruleInks: readonly {
  themeId: ThemeId;
  mode: ColorMode;
  pair: string;
  ink: string;
  fills: (tokens: ThemeTokens) => readonly Rgba[];
}[] = [
  ...(["light", "dark"] as const).map((mode) => ({
    themeId: "lumivale-aero" as const,
    mode,
    pair: "accent-gradient button's text",
    ink: aeroInk,
    fills: (t: ThemeTokens) => gradientStops(t.accentGradient).map(colourOf),
  })),
  {
    themeId: "lumivale-aero",
    mode: "dark",
    pair: "main gradient button's text",
    ink: aeroInk,
    fills: (t) => [colourOf(t.accentSecondary), colourOf(t.accentTertiary)],
  },
  {
    themeId: "lumivale-aero",
    mode: "dark",
    pair: "empty date filter's text on the bright field",
    ink: "#31586b",
    fills: (t) => [over(colourOf("#effbffcc"), card(t))],
  },
  {
    themeId: "lumivale-aero",
    mode: "light",
    pair: "destructive button's white text on rose-600",
    ink: "#ffffff",
    fills: () => [colourOf("#e11d48")],
  },
  // OLED fills the tasks' estimate note with the accent gradient.
  {
    themeId: "oled",
    mode: "dark",
    pair: "focus ring on the accent-filled estimate note",
    ink: "#000000",
    fills: (t) => [colourOf(t.accentPrimary), colourOf(t.accentSecondary)],
  },
];

// The selected item of every segmented control and list is filled and
// inked by root/styles/selected.css: Aurora's dark violet is lifted there,
// Aero's light blue deepened.
const selectedInks: Record<ThemeId, Record<ColorMode, { fill?: string; ink: string }>> = {
  aurora: { dark: { fill: "#a78bfa", ink: "#1e1538" }, light: { ink: "#ffffff" } },
  "lumivale-aero": { dark: { ink: "#042236" }, light: { fill: "#066b94", ink: "#ffffff" } },
  oled: { dark: { ink: "#000000" }, light: { ink: "#000000" } },
};

// A month cell's texts on the two strongest heat fills, which lie over the
// card (root/styles/components.css); on the lighter ones they keep the
// card's own text colours.
const heatInks: Record<ThemeId, Record<ColorMode, { 3: string; 4: string }>> = {
  aurora: {
    dark: { 3: "#0c0a1f", 4: "#0c0a1f" },
    light: { 3: themeTable.aurora.modes.light.textPrimary, 4: "#ffffff" },
  },
  "lumivale-aero": { dark: { 3: "#06202b", 4: "#06202b" }, light: { 3: "#06202b", 4: "#06202b" } },
  oled: { dark: { 3: "#000000", 4: "#000000" }, light: { 3: "#000000", 4: "#000000" } },
};

const filledInks = themeIds.flatMap((themeId) =>
  (["dark", "light"] as ColorMode[]).flatMap((mode) => {
    const tokens = themeTable[themeId].modes[mode];
    const selected = selectedInks[themeId][mode];
    return [
      {
        themeId,
        mode,
        pair: "selected item's text on its fill",
        ink: selected.ink,
        fill: colourOf(selected.fill ?? tokens.accentPrimary),
      },
      ...([3, 4] as const).map((level) => ({
        themeId,
        mode,
        pair: `month cell's text on heat level ${level}`,
        ink: heatInks[themeId][mode][level],
        fill: over(colourOf(tokens[`heat${level}`]), card(tokens)),
      })),
    ];
  }),
);

describe("theme contrast", () => {
  it.each(cases)("$themeId $mode: $pair at least $least:1", ({ themeId, mode, least, ratio }) => {
    expect(ratio(themeTable[themeId].modes[mode])).toBeGreaterThanOrEqual(least);
  });

  it.each(ruleInks)("$themeId $mode: $pair at least 4.5:1", ({ themeId, mode, ink, fills }) => {
    const tokens = themeTable[themeId].modes[mode];
    for (const fill of fills(tokens)) {
      expect(contrastRatio(colourOf(ink), fill), hexOf(fill)).toBeGreaterThanOrEqual(4.5);
    }
  });

  it.each(filledInks)("$themeId $mode: $pair at least 4.5:1", ({ ink, fill }) => {
    expect(contrastRatio(colourOf(ink), fill), hexOf(fill)).toBeGreaterThanOrEqual(4.5);
  });

  it("keeps the open list no lighter than the card on the dark sets", () => {
    for (const themeId of themeIds) {
      const tokens = themeTable[themeId].modes.dark;
      const list = colourOf(popupListStyleFor(tokens).background);
      const luminance = (colour: Rgba) => contrastRatio(colour, black);
      expect(luminance(list), themeId).toBeLessThanOrEqual(luminance(card(tokens)));
    }
  });
});
