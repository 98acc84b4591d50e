// Where the page is drawn in software, every step of the background's drift
// repaints nearly the whole window, and most of that repaint is the
// background's own layers: four window-sized radial gradients under an
// opacity layer, three soft discs several hundred pixels across, and the
// grain, whose overlay blend makes the engine set the whole background aside
// and blend it again. Here those layers are drawn on one canvas instead. The
// gradients and discs have no edges at all, so they are drawn at a quarter of
// the resolution and scaled up, the same picture from a sixteenth of the
// pixels; the grain is laid over them at full resolution with the same blend.
// The discs follow the blobs' own animations, which go on being held and
// stepped as before; the layers only stop being painted themselves (the
// canvas mark hides them). Where the theme's base is of a form the canvas
// does not know, nothing changes.
import {
  baseLayerGeometry,
  blobDisc,
  blobProfile,
  colourChannels,
  parseBaseGradient,
  withAlpha,
  type BaseGradientLayer,
} from "./backgroundCanvasShapes";

export const backgroundCanvasAttribute = "data-background-canvas";

/** Window pixels per pixel of the soft layers, along each side. */
export const backgroundCanvasScale = 4;

/** The grain's tile (kept equal to MeshBackground's grain style). */
const grainTileSize = 24;
const grainDotColour = "rgba(255, 255, 255, 0.8)";

export interface BackgroundCanvas {
  /** Draws the layers as they are now. */
  paint(): void;
  /** Stops following the theme and the window, and hands the layers back to the stylesheet. */
  stop(): void;
}

type Channels = [number, number, number, number];

function channelsOf(context: CanvasRenderingContext2D, colour: string): Channels | null {
  // The canvas writes a colour it accepts back in one of two plain forms,
  // and keeps the one before for a colour it does not accept.
  const unset = "#010203";
  context.fillStyle = unset;
  context.fillStyle = colour;
  const written = String(context.fillStyle);
  if (written === unset && colour.toLowerCase() !== unset) return null;
  return colourChannels(written);
}

function paintBase(
  context: CanvasRenderingContext2D,
  layers: readonly BaseGradientLayer[],
  opacity: number,
  width: number,
  height: number,
): void {
  for (const layer of layers) {
    const channels = channelsOf(context, layer.colour);
    if (!channels) continue;
    const { cx, cy, rx, ry } = baseLayerGeometry(layer, width, height);
    if (!(rx > 0) || !(ry > 0)) continue;
    context.save();
    context.translate(cx, cy);
    context.scale(1, ry / rx);
    const gradient = context.createRadialGradient(0, 0, 0, 0, 0, rx);
    gradient.addColorStop(0, withAlpha(channels, 1));
    const end = layer.fadeEnd / 100;
    if (end <= 1) gradient.addColorStop(Math.max(0, end), withAlpha(channels, 0));
    else gradient.addColorStop(1, withAlpha(channels, 1 - 1 / end));
    context.globalAlpha = opacity;
    context.fillStyle = gradient;
    context.fillRect(-cx, (-cy * rx) / ry, width, (height * rx) / ry);
    context.restore();
  }
}

function paintBlob(context: CanvasRenderingContext2D, blob: HTMLElement, view: Window): void {
  const style = view.getComputedStyle(blob);
  if (style.display === "none") return;
  const disc = blobDisc(
    {
      left: blob.offsetLeft,
      top: blob.offsetTop,
      width: blob.offsetWidth,
      height: blob.offsetHeight,
    },
    style.transform,
  );
  const channels = channelsOf(context, style.getPropertyValue("--blob-colour").trim());
  if (!disc || !channels || !(disc.r > 0)) return;
  const gradient = context.createRadialGradient(disc.cx, disc.cy, 0, disc.cx, disc.cy, disc.r);
  for (const [offset, share] of blobProfile)
    gradient.addColorStop(offset, withAlpha(channels, share));
  context.globalAlpha = 1;
  context.fillStyle = gradient;
  context.fillRect(disc.cx - disc.r, disc.cy - disc.r, disc.r * 2, disc.r * 2);
}

function contextOf(canvas: HTMLCanvasElement | null): CanvasRenderingContext2D | null {
  try {
    return canvas?.getContext("2d") ?? null;
  } catch {
    return null;
  }
}

/** The grain's pattern: one dot in the middle of each tile, as the stylesheet's gradient draws it. */
function grainPattern(doc: Document, context: CanvasRenderingContext2D): CanvasPattern | null {
  const tile = doc.createElement("canvas");
  tile.width = grainTileSize;
  tile.height = grainTileSize;
  const drawing = contextOf(tile);
  if (!drawing) return null;
  drawing.fillStyle = grainDotColour;
  drawing.beginPath();
  drawing.arc(grainTileSize / 2, grainTileSize / 2, 1, 0, Math.PI * 2);
  drawing.fill();
  return context.createPattern(tile, "repeat");
}

function paintGrain(
  context: CanvasRenderingContext2D,
  pattern: CanvasPattern,
  style: CSSStyleDeclaration,
  width: number,
  height: number,
): void {
  const opacity = Number(style.opacity);
  if (style.display === "none" || !(opacity > 0)) return;
  const blend = style.mixBlendMode;
  context.globalCompositeOperation = (
    blend && blend !== "normal" ? blend : "source-over"
  ) as GlobalCompositeOperation;
  context.globalAlpha = Math.min(1, opacity);
  context.fillStyle = pattern;
  context.fillRect(0, 0, width, height);
  context.globalCompositeOperation = "source-over";
  context.globalAlpha = 1;
}

/**
 * Starts drawing the background's layers on its canvas; null where there is
 * no canvas to draw on (the stylesheet then draws them as always).
 */
export function startBackgroundCanvas(win: Window = window): BackgroundCanvas | null {
  const doc = win.document;
  const root = doc.documentElement;
  const canvas = doc.querySelector<HTMLCanvasElement>(".mesh-background-canvas");
  const base = doc.querySelector<HTMLElement>(".mesh-background-base");
  const grain = doc.querySelector<HTMLElement>(".mesh-grain");
  const soft = doc.createElement("canvas");
  const context = contextOf(canvas);
  const softContext = contextOf(soft);
  const pattern = context ? grainPattern(doc, context) : null;
  if (!canvas || !base || !grain || !context || !softContext || !pattern) return null;
  const drawing = softContext;

  // What the last drawing was made from: a canvas drawn again repaints the
  // whole window under everything on it, so a step that moved nothing (the
  // blobs hidden by the theme, a theme's class set again) draws nothing.
  let drawn = "";

  const paint = () => {
    const gradient = win.getComputedStyle(root).getPropertyValue("--mesh-gradient");
    const layers = parseBaseGradient(gradient);
    if (layers === null) {
      // A base the canvas cannot draw: the stylesheet draws everything.
      root.removeAttribute(backgroundCanvasAttribute);
      drawn = "";
      return;
    }
    const width = win.innerWidth;
    const height = win.innerHeight;
    const pixelRatio = win.devicePixelRatio > 0 ? win.devicePixelRatio : 1;
    const baseStyle = win.getComputedStyle(base);
    const grainStyle = win.getComputedStyle(grain);
    const blobs = [...doc.querySelectorAll<HTMLElement>(".mesh-blob")];
    const inputs = [
      gradient,
      width,
      height,
      pixelRatio,
      baseStyle.display,
      baseStyle.opacity,
      grainStyle.display,
      grainStyle.opacity,
      grainStyle.mixBlendMode,
      ...blobs.map((blob) => {
        const style = win.getComputedStyle(blob);
        if (style.display === "none") return "none";
        return [
          blob.offsetLeft,
          blob.offsetTop,
          blob.offsetWidth,
          blob.offsetHeight,
          style.transform,
          style.getPropertyValue("--blob-colour"),
        ].join(" ");
      }),
    ].join("|");
    if (inputs === drawn && root.hasAttribute(backgroundCanvasAttribute)) return;
    drawn = inputs;
    const fullWidth = Math.max(1, Math.round(width * pixelRatio));
    const fullHeight = Math.max(1, Math.round(height * pixelRatio));
    if (canvas.width !== fullWidth) canvas.width = fullWidth;
    if (canvas.height !== fullHeight) canvas.height = fullHeight;
    const softWidth = Math.max(1, Math.ceil(width / backgroundCanvasScale));
    const softHeight = Math.max(1, Math.ceil(height / backgroundCanvasScale));
    if (soft.width !== softWidth) soft.width = softWidth;
    if (soft.height !== softHeight) soft.height = softHeight;
    drawing.setTransform(1, 0, 0, 1, 0, 0);
    drawing.clearRect(0, 0, softWidth, softHeight);
    drawing.setTransform(1 / backgroundCanvasScale, 0, 0, 1 / backgroundCanvasScale, 0, 0);

    const opacity = Number(baseStyle.opacity);
    if (baseStyle.display !== "none" && opacity > 0) {
      paintBase(drawing, layers, Math.min(1, opacity), width, height);
    }
    for (const blob of blobs) paintBlob(drawing, blob, win);

    // The soft layers scaled up to the window, the grain over them.
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, fullWidth, fullHeight);
    context.imageSmoothingEnabled = true;
    context.drawImage(soft, 0, 0, softWidth, softHeight, 0, 0, fullWidth, fullHeight);
    context.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    paintGrain(context, pattern, grainStyle, width, height);
    if (!root.hasAttribute(backgroundCanvasAttribute)) {
      root.setAttribute(backgroundCanvasAttribute, "");
    }
  };

  // A theme or mode switch changes the layers' colours; a new window size their places.
  const observer = new MutationObserver(paint);
  observer.observe(root, {
    attributes: true,
    attributeFilter: ["style", "class", "data-color-theme"],
  });
  win.addEventListener("resize", paint);
  paint();

  return {
    paint,
    stop() {
      observer.disconnect();
      win.removeEventListener("resize", paint);
      root.removeAttribute(backgroundCanvasAttribute);
    },
  };
}
