// Contrast of the theme tokens as they are painted: each text and control
// colour laid over the card it sits on (the glass fill over the page's
// background), for every theme and mode. Text under 14 px needs 4.5:1, a
// focus ring or a control's edge 3:1. The open list of a drop-down is
// checked the same way, from the colours the host is given for it.
import { describe, expect, it } from "vitest";
import { colourOf, contrastRatio, over, type Rgba } from "./colour";
import { popupListStyleFor } from "./popupListStyle";
import { themeIds, themeTable, type ColorMode, type ThemeTokens } from "./themes";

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
  { pair: "focus ring (accent) on the card", least: 3, ratio: (t) => onCard(t, "accentPrimary") },
  { pair: "open list: text", least: 4.5, ratio: (t) => inPopup(t, "text") },
  { pair: "open list: selected row's text", least: 4.5, ratio: (t) => inPopup(t, "selectedText") },
  { pair: "open list: its edge", least: 3, ratio: (t) => inPopup(t, "border") },
];

const cases = themeIds.flatMap((themeId) =>
  (["dark", "light"] as ColorMode[]).flatMap((mode) =>
    pairs.map(({ pair, least, ratio }) => ({ themeId, mode, pair, least, ratio })),
  ),
);

describe("theme contrast", () => {
  it.each(cases)("$themeId $mode: $pair at least $least:1", ({ themeId, mode, least, ratio }) => {
    expect(ratio(themeTable[themeId].modes[mode])).toBeGreaterThanOrEqual(least);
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
