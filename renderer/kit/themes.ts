// The three colour themes and the operation that applies one to the page.
// A theme is a set of colour tokens per mode, written as custom properties on
// the document element; the stylesheet and the views read only those
// properties, and the theme rules select on `data-color-theme`.
//
// The pre-paint script in index.html keeps its own copy of `themeIds`
// (it runs before any module); a test holds the two copies together.
import { windowBridge } from "../host/bridges/windowBridge";
import { normalizeColorTheme, type ColorThemeId } from "../model/types";
import { popupListStyleFor } from "./popupListStyle";

// Which themes exist is the setting's business, so the model holds the ids.
export { defaultThemeId, isThemeId, normalizeColorTheme, themeIds } from "../model/types";

export type ThemeId = ColorThemeId;
/** The mode a theme is shown in; "system" is resolved by the caller. */
export type ColorMode = "dark" | "light";
/** The background the stylesheet draws behind the views for a theme. */
export type ThemeEffect = "mesh" | "aero" | "none";

/** The token names, in the order in which they are written. */
export const themeTokenNames = [
  "accentPrimary",
  "accentSecondary",
  "accentTertiary",
  "accentGradient",
  "background",
  "backgroundTop",
  "backgroundBottom",
  "meshBlob1",
  "meshBlob2",
  "meshBlob3",
  "meshGradient",
  "textPrimary",
  "textSecondary",
  "textMuted",
  "glassBg",
  "glassBorder",
  "glassGlow",
  "glassShadow",
  "reflection",
  "tooltipBg",
  "chart1",
  "chart2",
  "heat0",
  "heat1",
  "heat2",
  "heat3",
  "heat4",
] as const;

export type ThemeTokenName = (typeof themeTokenNames)[number];
export type ThemeTokens = Readonly<Record<ThemeTokenName, string>>;

export interface ThemeDefinition {
  readonly name: string;
  readonly description: string;
  readonly preview: readonly [string, string, string];
  readonly effect: ThemeEffect;
  readonly modes: Readonly<Record<ColorMode, ThemeTokens>>;
}

const auroraDark: ThemeTokens = {
  accentPrimary: "#8B5CF6",
  accentSecondary: "#06B6D4",
  accentTertiary: "#10B981",
  accentGradient: "linear-gradient(110deg, #8B5CF6, #06B6D4)",
  background: "#090d16",
  backgroundTop: "#090d16",
  backgroundBottom: "#090d16",
  meshBlob1: "rgba(124,58,237,.20)",
  meshBlob2: "rgba(6,182,212,.15)",
  meshBlob3: "rgba(79,70,229,.20)",
  meshGradient:
    "radial-gradient(circle at 15% 20%, rgba(99,102,241,.22) 0%, transparent 45%), radial-gradient(circle at 85% 25%, rgba(139,92,246,.25) 0%, transparent 50%), radial-gradient(circle at 50% 85%, rgba(6,182,212,.20) 0%, transparent 55%), radial-gradient(circle at 80% 80%, rgba(236,72,153,.15) 0%, transparent 40%)",
  textPrimary: "rgba(255,255,255,.95)",
  textSecondary: "rgba(255,255,255,.70)",
  // .45 read 4.4:1 on the card, .5 3.9:1 where the card lies over the sky's
  // brighter violet; small muted texts need 4.5:1.
  textMuted: "rgba(255,255,255,.6)",
  glassBg: "rgba(255,255,255,.08)",
  glassBorder: "rgba(255,255,255,.16)",
  glassGlow: "rgba(255,255,255,.25)",
  glassShadow: "rgba(0,0,0,.25)",
  reflection: "rgba(255,255,255,.16)",
  tooltipBg: "rgba(15,23,42,.90)",
  chart1: "#8B5CF6",
  chart2: "#06B6D4",
  heat0: "rgba(255,255,255,.04)",
  heat1: "rgba(139,92,246,.18)",
  heat2: "rgba(139,92,246,.38)",
  // At .62 the cyan lay between what white and a near-black read on: each
  // fell under 4.5:1 over one part of the sky. A little more opaque, the
  // day's dark texts read 5:1 over all of it.
  heat3: "rgba(6,182,212,.75)",
  heat4: "#8B5CF6",
};

const auroraLight: ThemeTokens = {
  accentPrimary: "#7C3AED",
  accentSecondary: "#0891B2",
  accentTertiary: "#059669",
  accentGradient: "linear-gradient(110deg, #7C3AED, #0891B2)",
  background: "#f6f7ff",
  backgroundTop: "#f6f7ff",
  backgroundBottom: "#f6f7ff",
  meshBlob1: "rgba(124,58,237,.12)",
  meshBlob2: "rgba(6,182,212,.11)",
  meshBlob3: "rgba(79,70,229,.10)",
  meshGradient:
    "radial-gradient(ellipse at 12% 18%, rgba(129,140,248,.30) 0%, transparent 43%), radial-gradient(ellipse at 82% 20%, rgba(217,160,255,.27) 0%, transparent 47%), radial-gradient(ellipse at 52% 88%, rgba(103,232,249,.30) 0%, transparent 52%), radial-gradient(ellipse at 82% 78%, rgba(244,170,218,.17) 0%, transparent 42%)",
  textPrimary: "#17213B",
  textSecondary: "#33415C",
  textMuted: "#52617A",
  glassBg: "rgba(255,255,255,.74)",
  glassBorder: "rgba(255,255,255,.82)",
  glassGlow: "rgba(255,255,255,.96)",
  glassShadow: "rgba(50,55,100,.12)",
  reflection: "rgba(255,255,255,.50)",
  tooltipBg: "rgba(250,251,255,.97)",
  chart1: "#7C3AED",
  chart2: "#0891B2",
  heat0: "rgba(15,23,42,.04)",
  heat1: "rgba(124,58,237,.17)",
  heat2: "rgba(124,58,237,.35)",
  heat3: "rgba(8,145,178,.55)",
  heat4: "#7C3AED",
};

const aeroLight: ThemeTokens = {
  accentPrimary: "#087CA8",
  accentSecondary: "#008EAD",
  accentTertiary: "#438D28",
  accentGradient: "linear-gradient(115deg, #00A8E8 0%, #38C5EC 54%, #76D34D 100%)",
  background: "#c6edff",
  backgroundTop: "#0788E2",
  backgroundBottom: "#effdff",
  meshBlob1: "transparent",
  meshBlob2: "transparent",
  meshBlob3: "transparent",
  meshGradient: "radial-gradient(circle at 15% 20%, rgba(255,255,255,.25), transparent 48%)",
  textPrimary: "#0B3046",
  textSecondary: "#173F55",
  textMuted: "#31586B",
  glassBg: "rgba(235,250,255,.76)",
  glassBorder: "rgba(255,255,255,.96)",
  glassGlow: "rgba(255,255,255,.99)",
  glassShadow: "rgba(14,77,126,.22)",
  reflection: "rgba(255,255,255,.68)",
  tooltipBg: "rgba(239,252,255,.97)",
  chart1: "#00A4D7",
  chart2: "#41C8E8",
  heat0: "rgba(255,255,255,.42)",
  heat1: "rgba(0,180,240,.27)",
  heat2: "rgba(0,180,240,.50)",
  heat3: "rgba(79,209,245,.82)",
  heat4: "#7ED957",
};

const aeroDark: ThemeTokens = {
  accentPrimary: "#4FD1F5",
  accentSecondary: "#7DE3F4",
  accentTertiary: "#A8E063",
  accentGradient: "linear-gradient(110deg, #00B4F0, #4FD1F5 55%, #A8E063)",
  background: "#06233B",
  backgroundTop: "#063E69",
  backgroundBottom: "#04192B",
  meshBlob1: "transparent",
  meshBlob2: "transparent",
  meshBlob3: "transparent",
  meshGradient: "radial-gradient(circle at 15% 20%, rgba(79,209,245,.18), transparent 48%)",
  textPrimary: "#F4FCFF",
  textSecondary: "#D2F0FA",
  // #A8D4E5 read 3.9:1 on the accent-tinted chosen options of the panels.
  textMuted: "#C6E7F3",
  // At .55 the bright clouds and the sun behind a panel lifted it so far
  // that the muted text read 3.3:1 and the secondary 4.0:1 on it (at .75
  // still 4.3:1 under a maximised window's sun); more opaque, the panel
  // keeps its colour and its texts 4.5:1 over every part of the sky.
  glassBg: "rgba(7,48,76,.82)",
  glassBorder: "rgba(202,246,255,.48)",
  glassGlow: "rgba(220,250,255,.44)",
  glassShadow: "rgba(0,9,24,.38)",
  reflection: "rgba(255,255,255,.23)",
  tooltipBg: "rgba(5,34,55,.95)",
  chart1: "#00B4F0",
  chart2: "#4FD1F5",
  heat0: "rgba(255,255,255,.06)",
  heat1: "rgba(0,180,240,.28)",
  heat2: "rgba(0,180,240,.52)",
  heat3: "rgba(79,209,245,.82)",
  heat4: "#A8E063",
};

const oledPalette: ThemeTokens = {
  accentPrimary: "#22D3EE",
  accentSecondary: "#A78BFA",
  accentTertiary: "#34D399",
  accentGradient: "linear-gradient(110deg, #22D3EE, #A78BFA)",
  background: "#000000",
  backgroundTop: "#000000",
  backgroundBottom: "#000000",
  meshBlob1: "transparent",
  meshBlob2: "transparent",
  meshBlob3: "transparent",
  meshGradient: "none",
  textPrimary: "#FFFFFF",
  textSecondary: "rgba(255,255,255,.72)",
  textMuted: "rgba(255,255,255,.52)",
  glassBg: "rgba(255,255,255,.055)",
  glassBorder: "rgba(255,255,255,.11)",
  glassGlow: "rgba(255,255,255,.12)",
  glassShadow: "rgba(0,0,0,0)",
  reflection: "rgba(255,255,255,.04)",
  tooltipBg: "rgba(5,5,5,.98)",
  chart1: "#22D3EE",
  chart2: "#A78BFA",
  heat0: "#050505",
  heat1: "rgba(34,211,238,.20)",
  heat2: "rgba(34,211,238,.42)",
  heat3: "rgba(34,211,238,.68)",
  heat4: "#22D3EE",
};

export const themeTable: Readonly<Record<ThemeId, ThemeDefinition>> = deepFreeze({
  aurora: {
    name: "Aurora",
    description: "Violeta y cian, el estilo original de Quillmet.",
    preview: ["#8B5CF6", "#06B6D4", "#1e1b4b"],
    effect: "mesh",
    modes: { dark: auroraDark, light: auroraLight },
  },
  "lumivale-aero": {
    name: "Lumivale Aero",
    description: "Cielo luminoso, cristal glossy y acentos aqua y lima.",
    preview: ["#00B4F0", "#7ED957", "#d7f5ff"],
    effect: "aero",
    modes: { dark: aeroDark, light: aeroLight },
  },
  // Always shown dark, so both modes share one palette.
  oled: {
    name: "OLED",
    description: "Negro puro, contraste alto y acentos neón discretos.",
    preview: ["#000000", "#22D3EE", "#A78BFA"],
    effect: "none",
    modes: { dark: oledPalette, light: oledPalette },
  },
});

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) deepFreeze(inner);
  }
  return value;
}

/** `accentPrimary` → `--accent-primary`, `meshBlob1` → `--mesh-blob-1`. */
export function tokenPropertyName(token: string): string {
  return (
    "--" + token.replace(/[A-Z]/g, (capital) => "-" + capital.toLowerCase()).replace(/\d+/g, "-$&")
  );
}

/**
 * Applies a theme in a mode to the document and makes the page visible (the
 * pre-paint script hides it until the right theme is in place). An unknown
 * id keeps its attribute but gets the Aurora tokens, so nothing is left
 * unstyled.
 */
export function applyTheme(themeId: string, mode: ColorMode): void {
  const root = document.documentElement;
  const definition = themeTable[normalizeColorTheme(themeId)];
  const tokens = definition.modes[mode === "light" ? "light" : "dark"];
  root.setAttribute("data-color-theme", themeId);
  root.setAttribute("data-color-effect", definition.effect);
  // Every set has all tokens, so this overwrites whatever the last theme wrote.
  for (const token of themeTokenNames) {
    root.style.setProperty(tokenPropertyName(token), tokens[token]);
  }
  // The open lists' colours are opaque: the page's notices and its own open
  // lists are drawn in them too, so that nothing under one shows through it.
  const popup = popupListStyleFor(tokens);
  root.style.setProperty("--popup-background", popup.background);
  root.style.setProperty("--popup-text", popup.text);
  root.style.setProperty("--popup-selected-background", popup.selectedBackground);
  root.style.setProperty("--popup-selected-text", popup.selectedText);
  root.style.setProperty("--popup-border", popup.border);
  root.style.visibility = "visible";
  // The open list of a drop-down is the toolkit's, drawn by the host; a host
  // that cannot style it leaves it as it was, which is no reason to fail here.
  windowBridge.setPopupStyle(popup).catch(() => undefined);
}
