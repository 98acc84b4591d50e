// Colour arithmetic over the theme tokens: reading the CSS colours they are
// written in, laying a translucent colour over what is behind it, and the
// contrast ratio between two opaque colours as accessibility guidelines
// define it. The native popups and the contrast checks both need it.

/** A colour with channels 0–255 and alpha 0–1. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

const hexPattern = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const functionPattern = /^rgba?\(\s*([^)]*)\)$/i;

/**
 * Reads the forms the tokens are written in: "#rgb", "#rgba", "#rrggbb",
 * "#rrggbbaa", comma-separated "rgb(…)" and "rgba(…)", "transparent"; else null.
 */
export function parseColour(text: string): Rgba | null {
  const trimmed = text.trim();
  if (trimmed.toLowerCase() === "transparent") return { r: 0, g: 0, b: 0, a: 0 };
  const hex = hexPattern.exec(trimmed);
  if (hex) {
    let digits = hex[1];
    if (digits.length <= 4) digits = [...digits].map((digit) => digit + digit).join("");
    const channel = (index: number) => parseInt(digits.slice(index * 2, index * 2 + 2), 16);
    return {
      r: channel(0),
      g: channel(1),
      b: channel(2),
      a: digits.length === 8 ? channel(3) / 255 : 1,
    };
  }
  const call = functionPattern.exec(trimmed);
  if (!call) return null;
  const numbers = call[1].split(",").map((part) => Number(part.trim()));
  if (numbers.length !== 3 && numbers.length !== 4) return null;
  if (numbers.some((value) => !Number.isFinite(value))) return null;
  return { r: numbers[0], g: numbers[1], b: numbers[2], a: numbers[3] ?? 1 };
}

/** `top` laid over `bottom`, as the page paints one over the other. */
export function over(top: Rgba, bottom: Rgba): Rgba {
  const a = top.a + bottom.a * (1 - top.a);
  if (a === 0) return { r: 0, g: 0, b: 0, a: 0 };
  const mix = (upper: number, lower: number) =>
    (upper * top.a + lower * bottom.a * (1 - top.a)) / a;
  return { r: mix(top.r, bottom.r), g: mix(top.g, bottom.g), b: mix(top.b, bottom.b), a };
}

/** `share` (0–1) of `first` mixed with the rest of `second`, as CSS `color-mix` in sRGB does. */
export function mix(first: Rgba, second: Rgba, share: number): Rgba {
  const blend = (x: number, y: number) => x * share + y * (1 - share);
  return {
    r: blend(first.r, second.r),
    g: blend(first.g, second.g),
    b: blend(first.b, second.b),
    a: blend(first.a, second.a),
  };
}

/** "#rrggbb" of an opaque colour (alpha is ignored). */
export function hexOf(colour: Rgba): string {
  const channel = (value: number) =>
    Math.round(Math.min(255, Math.max(0, value)))
      .toString(16)
      .padStart(2, "0");
  return `#${channel(colour.r)}${channel(colour.g)}${channel(colour.b)}`;
}

function relativeLuminance(colour: Rgba): number {
  const linear = (value: number) => {
    const channel = value / 255;
    return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

/** The contrast ratio of two opaque colours, from 1 to 21. */
export function contrastRatio(first: Rgba, second: Rgba): number {
  const [lighter, darker] = [relativeLuminance(first), relativeLuminance(second)].sort(
    (x, y) => y - x,
  );
  return (lighter + 0.05) / (darker + 0.05);
}

/** The colour, which must be one `parseColour` reads. */
export function colourOf(text: string): Rgba {
  const colour = parseColour(text);
  if (!colour) throw new Error(`not a colour: ${text}`);
  return colour;
}
