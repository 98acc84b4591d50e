// The shapes of the background's soft layers, worked out from the page's own
// styles so that a canvas can draw them as the stylesheet does: the base's
// radial gradients (as the theme tokens write them) and the blobs' discs (as
// their animations place and scale them at this moment).

/** One `radial-gradient(<circle|ellipse> at X% Y%, <colour> [0%], transparent N%)`. */
export interface BaseGradientLayer {
  shape: "circle" | "ellipse";
  /** The centre, in percent of the box. */
  atX: number;
  atY: number;
  colour: string;
  /** Where the colour has faded out, in percent of the gradient's radius. */
  fadeEnd: number;
}

const layerPattern =
  /^radial-gradient\(\s*(circle|ellipse)\s+at\s+([\d.]+)%\s+([\d.]+)%\s*,\s*(rgba?\([^)]*\)|#[0-9a-f]{3,8})(?:\s+0%)?\s*,\s*transparent\s+([\d.]+)%\s*\)$/i;

/** Splits a list of layers at its top-level commas. */
function topLevelItems(text: string): string[] {
  const items: string[] = [];
  let depth = 0;
  let start = 0;
  for (let index = 0; index < text.length; index++) {
    const char = text[index];
    if (char === "(") depth++;
    else if (char === ")") depth--;
    else if (char === "," && depth === 0) {
      items.push(text.slice(start, index).trim());
      start = index + 1;
    }
  }
  items.push(text.slice(start).trim());
  return items;
}

/**
 * The layers of a base gradient, or null when any layer is of another form
 * (the canvas then leaves the base to the stylesheet). "none" has no layers.
 */
export function parseBaseGradient(text: string): BaseGradientLayer[] | null {
  const trimmed = text.trim();
  if (trimmed === "none") return [];
  if (trimmed === "") return null;
  const layers: BaseGradientLayer[] = [];
  for (const item of topLevelItems(trimmed)) {
    const match = layerPattern.exec(item);
    if (!match) return null;
    layers.push({
      shape: match[1].toLowerCase() === "circle" ? "circle" : "ellipse",
      atX: Number(match[2]),
      atY: Number(match[3]),
      colour: match[4],
      fadeEnd: Number(match[5]),
    });
  }
  return layers;
}

export interface GradientGeometry {
  cx: number;
  cy: number;
  /** The radii of the gradient's ending shape (equal for a circle). */
  rx: number;
  ry: number;
}

/**
 * Centre and radii of a layer over a `width` × `height` box. Without a size
 * the ending shape reaches the farthest corner; an ellipse keeps the
 * proportions of its farthest sides.
 */
export function baseLayerGeometry(
  layer: BaseGradientLayer,
  width: number,
  height: number,
): GradientGeometry {
  const cx = (layer.atX / 100) * width;
  const cy = (layer.atY / 100) * height;
  const sideX = Math.max(cx, width - cx);
  const sideY = Math.max(cy, height - cy);
  if (layer.shape === "circle") {
    const radius = Math.hypot(sideX, sideY);
    return { cx, cy, rx: radius, ry: radius };
  }
  return { cx, cy, rx: sideX * Math.SQRT2, ry: sideY * Math.SQRT2 };
}

export interface BlobBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Disc {
  cx: number;
  cy: number;
  r: number;
}

/**
 * Reads the scale and the move of a computed transform ("none",
 * "matrix(a, b, c, d, e, f)"); a rotation leaves a disc as it is.
 */
function scaleAndMove(transform: string): { scale: number; dx: number; dy: number } | null {
  if (transform === "none" || transform === "") return { scale: 1, dx: 0, dy: 0 };
  const match = /^matrix\(([^)]*)\)$/.exec(transform.trim());
  if (!match) return null;
  const values = match[1].split(",").map(Number);
  if (values.length !== 6 || values.some((value) => !Number.isFinite(value))) return null;
  const [a, b, , , e, f] = values;
  return { scale: Math.hypot(a, b), dx: e, dy: f };
}

/**
 * How far the blob's drawn disc reaches beyond its box, as a share of the
 * box's width: the soft disc is drawn on a layer inset by -48% on each side
 * (see background.css), and fades out at that layer's closest side.
 */
export const blobDiscReach = 0.98;

/**
 * The disc a blob shows: its box transformed about its centre (the default
 * origin). Null when the transform is not a plain 2-D matrix.
 */
export function blobDisc(box: BlobBox, transform: string): Disc | null {
  const moved = scaleAndMove(transform);
  if (!moved) return null;
  return {
    cx: box.left + box.width / 2 + moved.dx,
    cy: box.top + box.height / 2 + moved.dy,
    r: box.width * blobDiscReach * moved.scale,
  };
}

/** A blob's fading profile: offset along the radius and the share of its colour's alpha. */
export const blobProfile: readonly (readonly [number, number])[] = [
  [0, 0.89],
  [0.25, 0.8],
  [0.51, 0.45],
  [0.75, 0.15],
  [1, 0],
];

/**
 * The channels of a colour as a canvas writes it back ("#rrggbb" or
 * "rgba(r, g, b, a)"), or null.
 */
export function colourChannels(text: string): [number, number, number, number] | null {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (hex) return [parseInt(hex[1], 16), parseInt(hex[2], 16), parseInt(hex[3], 16), 1];
  const rgba = /^rgba?\(([^)]*)\)$/i.exec(text);
  if (!rgba) return null;
  const parts = rgba[1].split(",").map((part) => Number(part.trim()));
  if (parts.length < 3 || parts.length > 4 || parts.some((part) => !Number.isFinite(part))) {
    return null;
  }
  return [parts[0], parts[1], parts[2], parts.length === 4 ? parts[3] : 1];
}

/** The colour with its alpha scaled; its hue stays, so a fade never darkens. */
export function withAlpha([r, g, b, a]: readonly number[], share: number): string {
  return `rgba(${r}, ${g}, ${b}, ${Number((a * share).toFixed(4))})`;
}
