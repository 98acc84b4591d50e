// The colours of a drop-down's open list. The web engine draws that list as
// a toolkit popup, outside the page and its style sheet, so the host styles
// it with the colours given here, taken from the theme in force.
import { colourOf, hexOf, mix, over } from "./colour";
import type { PopupColours } from "../host/bridges/windowBridge";

/** The theme tokens the list is coloured from. */
export type PopupListTokens = Readonly<
  Record<"background" | "tooltipBg" | "textPrimary" | "textMuted" | "accentPrimary", string>
>;

/**
 * The list as the page's strong panels look: the tooltip colour over the
 * theme's background, its text the primary text, the row under the keyboard
 * tinted with the accent, its edge the muted text. All opaque ("#rrggbb"): a
 * popup window cannot be seen through.
 */
export function popupListStyleFor(tokens: PopupListTokens): PopupColours {
  const page = over(colourOf(tokens.background), { r: 0, g: 0, b: 0, a: 1 });
  const background = over(colourOf(tokens.tooltipBg), page);
  const text = over(colourOf(tokens.textPrimary), background);
  const selectedBackground = mix(over(colourOf(tokens.accentPrimary), background), background, 0.4);
  return {
    background: hexOf(background),
    text: hexOf(text),
    selectedBackground: hexOf(selectedBackground),
    selectedText: hexOf(over(colourOf(tokens.textPrimary), selectedBackground)),
    border: hexOf(over(colourOf(tokens.textMuted), background)),
  };
}
